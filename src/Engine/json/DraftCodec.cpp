#include "Engine/DraftCodec.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vantro {
namespace {

using nlohmann::json;

// A refusal while reading; its text is what the user is told.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class Value, class Write>
json runs(const std::vector<Value>& values, Write write) {
    json out = json::array();
    size_t i = 0;
    while (i < values.size()) {
        size_t j = i + 1;
        while (j < values.size() && values[j] == values[i])
            ++j;
        out.push_back(json::array({write(values[i]), j - i}));
        i = j;
    }
    return out;
}

json colorJson(const Color& c) {
    return json::array({c.red, c.green, c.blue, c.alpha});
}

json trimJson(const std::optional<TrimRange>& trim) {
    if (!trim)
        return nullptr;
    return {{"start", trim->startSeconds}, {"end", trim->endSeconds}};
}

template <class Value>
json snapshotJson(const DraftSnapshot<Value>& s) {
    json out;
    out["position"] = s.position;
    if constexpr (std::is_same_v<Value, Effect>)
        out["values"] = runs(s.values, [](Effect e) { return caseName(e); });
    else
        out["values"] = runs(s.values, [](double v) { return v; });
    out["colors"] = runs(s.colors, colorJson);
    if (s.trim)
        out["trim"] = trimJson(s.trim);
    return out;
}

template <class Value>
json stackJson(const std::vector<DraftSnapshot<Value>>& stack) {
    json out = json::array();
    for (const auto& s : stack)
        out.push_back(snapshotJson(s));
    return out;
}

std::string hex64(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Reading. Every accessor names the field it refuses.
class Reader {
  public:
    const json& member(const json& object, const char* key, const std::string& where) {
        auto it = object.find(key);
        if (it == object.end())
            throw Refused(where + key + " is missing");
        return *it;
    }
    const json& object(const json& object, const char* key, const std::string& where) {
        const json& v = member(object, key, where);
        if (!v.is_object())
            throw Refused(where + key + " is not an object");
        return v;
    }
    double number(const json& v, const std::string& what, double low, double high) {
        if (!v.is_number())
            throw Refused(what + " is not a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < low || d > high)
            throw Refused(what + " is out of range");
        return d;
    }
    double number(const json& o, const char* key, const std::string& where, double low,
                  double high) {
        return number(member(o, key, where), where + key, low, high);
    }
    uint64_t unsignedInteger(const json& o, const char* key, const std::string& where) {
        const json& v = member(o, key, where);
        if (!v.is_number_unsigned())
            throw Refused(where + key + " is not a whole number");
        return v.get<uint64_t>();
    }
    int64_t integer(const json& o, const char* key, const std::string& where) {
        const json& v = member(o, key, where);
        if (!v.is_number_integer())
            throw Refused(where + key + " is not a whole number");
        return v.get<int64_t>();
    }
    std::string string(const json& v, const std::string& what) {
        if (!v.is_string())
            throw Refused(what + " is not text");
        return v.get<std::string>();
    }

    // A run-length list of exactly `expected` values (any length up to `limit` when none).
    template <class Value, class Read>
    std::vector<Value> runs(const json& v, const std::string& what, std::optional<size_t> expected,
                            size_t limit, Read read) {
        if (!v.is_array())
            throw Refused(what + " is not a list");
        std::vector<Value> out;
        for (const json& run : v) {
            if (!run.is_array() || run.size() != 2 || !run[1].is_number_unsigned())
                throw Refused(what + " holds a run that is not [value, count]");
            uint64_t count = run[1].get<uint64_t>();
            size_t cap = expected ? *expected : limit;
            if (count == 0 || count > cap - out.size())
                throw Refused(what + " is longer than it may be");
            spend(count);
            Value value = read(run[0], what);
            out.insert(out.end(), static_cast<size_t>(count), value);
        }
        if (expected && out.size() != *expected)
            throw Refused(what + " does not cover every slice");
        return out;
    }

    // null, or {"start": S, "end": E} in seconds of the source with at least the shortest trim
    // between them (the video's own length is checked where the draft is put back).
    std::optional<TrimRange> trim(const json& v, const std::string& what) {
        if (v.is_null())
            return std::nullopt;
        if (!v.is_object())
            throw Refused(what + " is not an object");
        TrimRange t;
        t.startSeconds = number(v, "start", what + ".", 0, 1e7);
        t.endSeconds = number(v, "end", what + ".", 0, 1e7);
        if (auto problem = t.problem(1e7))
            throw Refused(what + ": " + *problem);
        return t;
    }

    double speed(const json& v, const std::string& what) { return number(v, what, 0.3, 3.0); }
    Effect effect(const json& v, const std::string& what) {
        auto e = effectFromCaseName(string(v, what));
        if (!e)
            throw Refused(what + " names an unknown effect");
        return *e;
    }
    Color color(const json& v, const std::string& what) {
        if (!v.is_array() || v.size() != 4)
            throw Refused(what + " holds a colour that is not [r, g, b, a]");
        Color c;
        c.red = static_cast<float>(number(v[0], what, 0, 1));
        c.green = static_cast<float>(number(v[1], what, 0, 1));
        c.blue = static_cast<float>(number(v[2], what, 0, 1));
        c.alpha = static_cast<float>(number(v[3], what, 0, 1));
        return c;
    }

    template <class Value, class Read>
    std::vector<DraftSnapshot<Value>> stack(const json& o, const char* key,
                                            const std::string& where, size_t slices, Read read) {
        const json& v = member(o, key, where);
        if (!v.is_array())
            throw Refused(where + key + " is not a list");
        if (v.size() > DraftCodec::kMaxSnapshots)
            throw Refused(where + key + " holds too many snapshots");
        std::vector<DraftSnapshot<Value>> out;
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string at = where + key + "[" + std::to_string(i) + "].";
            if (!v[i].is_object())
                throw Refused(where + key + " holds a snapshot that is not an object");
            DraftSnapshot<Value> s;
            s.position = number(v[i], "position", at, 0, 1);
            s.values = runs<Value>(member(v[i], "values", at), at + "values", slices, 0, read);
            s.colors = runs<Color>(
                member(v[i], "colors", at), at + "colors", std::nullopt, DraftCodec::kMaxColors,
                [this](const json& c, const std::string& w) { return color(c, w); });
            if (auto t = v[i].find("trim"); t != v[i].end())
                s.trim = trim(*t, at + "trim");
            out.push_back(std::move(s));
        }
        return out;
    }

  private:
    void spend(uint64_t count) {
        if (count > DraftCodec::kMaxValues - spent_)
            throw Refused("the draft is larger than a draft may be");
        spent_ += static_cast<size_t>(count);
    }
    size_t spent_ = 0;
};

Draft read(const json& root) {
    Reader r;
    if (!root.is_object())
        throw Refused("it is not a draft");
    auto format = root.find("format");
    if (format == root.end() || !format->is_string() || *format != DraftCodec::kFormat)
        throw Refused("it is not a draft");
    const json& version = r.member(root, "version", "");
    if (!version.is_number_integer())
        throw Refused("its version is not a whole number");
    if (version.get<int64_t>() > Draft::kVersion)
        throw Refused("it was written by a newer Vantro (draft version " +
                      std::to_string(version.get<int64_t>()) + ")");
    if (version.get<int64_t>() < 1)
        throw Refused("its version is unknown");

    Draft d;
    const json& source = r.object(root, "source", "");
    d.source.path = r.string(r.member(source, "path", "source."), "source.path");
    if (d.source.path.empty() || d.source.path.find('\0') != std::string::npos)
        throw Refused("source.path is not a file name");
    d.source.size = r.unsignedInteger(source, "size", "source.");
    d.source.modifiedNs = r.integer(source, "modifiedNs", "source.");
    std::string fingerprint =
        r.string(r.member(source, "fingerprint", "source."), "source.fingerprint");
    if (fingerprint.size() != 16 ||
        fingerprint.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw Refused("source.fingerprint is not 16 hex digits");
    d.source.fingerprint = std::stoull(fingerprint, nullptr, 16);

    d.editedAtMs = r.integer(root, "editedAtMs", "");
    d.editedSeconds = r.number(root, "editedSeconds", "", 0, 1e7);
    const json& slices = r.member(root, "slices", "");
    if (!slices.is_number_unsigned() || slices.get<uint64_t>() == 0 ||
        slices.get<uint64_t>() > DraftCodec::kMaxSlices)
        throw Refused("slices is not a slice count");
    const auto n = static_cast<size_t>(slices.get<uint64_t>());
    auto speed = [&r](const json& v, const std::string& w) { return r.speed(v, w); };
    auto effect = [&r](const json& v, const std::string& w) { return r.effect(v, w); };
    d.speeds = r.runs<double>(r.member(root, "speeds", ""), "speeds", n, 0, speed);
    d.effects = r.runs<Effect>(r.member(root, "effects", ""), "effects", n, 0, effect);

    const json& music = r.member(root, "music", "");
    if (!music.is_null()) {
        if (!music.is_object())
            throw Refused("music is not an object");
        DraftMusic m;
        m.path = r.string(r.member(music, "path", "music."), "music.path");
        if (m.path.find('\0') != std::string::npos)
            throw Refused("music.path is not a file name");
        auto tag = music.find("catalogueTag");
        if (tag != music.end() && !tag->is_null())
            m.catalogueTag = r.string(*tag, "music.catalogueTag");
        d.music = std::move(m);
    }
    d.videoVolume = static_cast<float>(r.number(root, "videoVolume", "", 0, 1));
    d.musicVolume = static_cast<float>(r.number(root, "musicVolume", "", 0, 1));
    d.position = r.number(root, "position", "", 0, 1);
    // Version 1 knew no trim: its drafts keep the whole video.
    if (version.get<int64_t>() >= 2)
        d.trim = r.trim(r.member(root, "trim", ""), "trim");

    const json& undo = r.object(root, "undo", "");
    const json& speedUndo = r.object(undo, "speed", "undo.");
    const json& effectUndo = r.object(undo, "effect", "undo.");
    d.speedHistory = r.stack<double>(speedUndo, "history", "undo.speed.", n, speed);
    d.speedRedo = r.stack<double>(speedUndo, "redo", "undo.speed.", n, speed);
    d.effectHistory = r.stack<Effect>(effectUndo, "history", "undo.effect.", n, effect);
    d.effectRedo = r.stack<Effect>(effectUndo, "redo", "undo.effect.", n, effect);
    if ((d.speedHistory.empty() && !d.speedRedo.empty()) ||
        (d.effectHistory.empty() && !d.effectRedo.empty()))
        throw Refused("an undo history is missing its first snapshot");
    return d;
}

}  // namespace

std::string DraftCodec::encode(const Draft& d) {
    json root;
    root["format"] = kFormat;
    root["version"] = Draft::kVersion;
    root["source"] = {{"path", d.source.path},
                      {"size", d.source.size},
                      {"modifiedNs", d.source.modifiedNs},
                      {"fingerprint", hex64(d.source.fingerprint)}};
    root["editedAtMs"] = d.editedAtMs;
    root["editedSeconds"] = d.editedSeconds;
    root["slices"] = d.speeds.size();
    root["speeds"] = runs(d.speeds, [](double v) { return v; });
    root["effects"] = runs(d.effects, [](Effect e) { return caseName(e); });
    if (d.music) {
        root["music"] = {{"path", d.music->path}};
        root["music"]["catalogueTag"] =
            d.music->catalogueTag ? json(*d.music->catalogueTag) : json(nullptr);
    } else {
        root["music"] = nullptr;
    }
    root["videoVolume"] = d.videoVolume;
    root["musicVolume"] = d.musicVolume;
    root["position"] = d.position;
    root["trim"] = trimJson(d.trim);
    root["undo"] = {
        {"speed", {{"history", stackJson(d.speedHistory)}, {"redo", stackJson(d.speedRedo)}}},
        {"effect", {{"history", stackJson(d.effectHistory)}, {"redo", stackJson(d.effectRedo)}}}};
    // Invalid UTF-8 in a path is written as replacement characters rather than refused.
    return root.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

DraftDecodeResult DraftCodec::decode(std::string_view text) {
    if (text.size() > kMaxBytes)
        return {std::nullopt, "The draft is larger than a draft may be."};
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded())
        return {std::nullopt, "The draft is damaged (it is not complete JSON)."};
    try {
        return {read(root), {}};
    } catch (const Refused& refused) {
        return {std::nullopt, std::string("The draft cannot be read: ") + refused.what() + "."};
    } catch (const std::exception&) {
        return {std::nullopt, "The draft cannot be read."};
    }
}

}  // namespace vantro
