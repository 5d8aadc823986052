#include "Cli/RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "Cli/EffectNames.h"
#include "Cli/MusicCommands.h"
#include "Cli/OutputPath.h"

namespace vantro {
namespace fs = std::filesystem;

namespace {

// A number with blanks around it is the same number, whichever side they are on.
bool parseNumber(const std::string& raw, double* value) {
    auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    // For " 0.5 " the first and last characters that are not blank are at 1 and 3, so 3 characters
    // are taken.
    std::string text = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so 0.5x is refused by the end test; inf,
    // nan and an overflowing 1e999 are refused as not finite.
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// "A:B=VALUE" with A and B in 0…1.
bool parseRange(const std::string& text, double* from, double* to, std::string* value) {
    auto colon = text.find(':');
    auto equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        return false;
    // In 0.2:0.5=2 the colon is at 3 and the equals sign at 7, so the parts are 0.2, then 7 - 3 -
    // 1 = 3 characters, 0.5, and the value 2. The caller may pass one string as both text and
    // *value, so the numbers are read before *value is assigned.
    if (!parseNumber(text.substr(0, colon), from) ||
        !parseNumber(text.substr(colon + 1, equals - colon - 1), to))
        return false;
    *value = text.substr(equals + 1);
    // An A greater than B passes, since such a stroke runs to the end.
    return *from >= 0 && *from <= 1 && *to >= 0 && *to <= 1 && !value->empty();
}

// "A:B", seconds of the source: A before B with at least the shortest trim between them (the
// video's length is checked once it is open).
std::optional<std::string> parseTrim(const std::string& text, TrimRange* trim) {
    auto colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos ||
        !parseNumber(text.substr(0, colon), &trim->startSeconds) ||
        !parseNumber(text.substr(colon + 1), &trim->endSeconds))
        return "expected A:B, the seconds of the video where it starts and ends (say 1.5:6)";
    return trim->problem(std::numeric_limits<double>::infinity());
}

// "1080p" (a named size) or "WxH" (a box the picture is fitted into).
bool parseSize(const std::string& text, ExportOptions* options) {
    if (auto named = exportSizeNamed(text)) {
        options->size = *named;
        options->box = {};
        return true;
    }
    auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    auto digits = [](const std::string& s) {
        return s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(w) || !digits(h))
        return false;
    options->size = ExportSize::original;
    options->box = {static_cast<double>(std::stoi(w)), static_cast<double>(std::stoi(h))};
    return options->box.width > 0 && options->box.height > 0;
}

std::string containerExtensions() {
    std::string names;
    for (const auto& c : kExportContainers)
        names += (names.empty() ? "." : " or .") + std::string(c.extension);
    return names;
}

}  // namespace

std::string renderUsage() {
    std::string names;
    for (const auto& name : effectCaseNames())
        names += (names.empty() ? "" : ", ") + name;
    return "usage: vantro-render INPUT -o OUT.mov [-y] [--speed A:B=F]... [--effect A:B=NAME]...\n"
           "                     [--trim A:B] [--music FILE|TAG] [--video-volume V]\n"
           "                     [--music-volume V]\n"
           "                     [--size 2160p|1080p|720p|480p|WxH] [--fps N]\n"
           "                     [--quality standard|high|best] [--smooth off|blend|motion]\n"
           "                     [--frame SECONDS] [--save-draft FILE] [--quiet]\n"
           "       vantro-render --draft FILE -o OUT.mov [-y] [--size …] [--fps N] [--quality Q]\n"
           "                     [--smooth S] [--frame SECONDS] [--quiet]\n"
           "       vantro-render --list-music\n"
           "\n"
           "Retimes INPUT and writes a movie (H.264 + AAC) to OUT.mov (QuickTime) or OUT.mp4\n"
           "(MPEG-4), as its extension says.\n"
           "  -y, --overwrite     replace OUT.mov when it exists (a symbolic link's target is\n"
           "                      written); devices, FIFOs and sockets are never written\n"
           "  --speed A:B=F       play source positions A to B (0...1) at speed F (0.3...3);\n"
           "                      B < A runs from A to the end\n"
           "  --effect A:B=NAME   paint an effect from A to B: " +
           names +
           "\n"
           "  --trim A:B          keep only seconds A to B of the video (at least 0.5 s);\n"
           "                      the music starts at A\n"
           "  --music FILE|TAG    lay FILE, or catalogue track TAG (downloaded when needed),\n"
           "                      under the video, repeated to its length\n"
           "  --list-music        print the music catalogue with each track's state\n"
           "  --video-volume V    volume of the video's own sound, 0...1\n"
           "  --music-volume V    volume of the music, 0...1\n"
           "  --size S            the picture's short side (2160p ... 480p), or a box WxH it\n"
           "                      is fitted into; never larger than the video (default: its own)\n"
           "  --fps N             frames per second, 1...120 (default: the video's own); above\n"
           "                      the video's rate new frames are made as --smooth says\n"
           "  --quality Q         standard, high (default) or best\n"
           "  --smooth S          slowed stretches between source frames: off (each frame\n"
           "                      repeated), blend (cross-faded) or motion (made along the\n"
           "                      motion, the default)\n"
           "  --frame SECONDS     write the output frame at that time as a PNG instead\n"
           "  --draft FILE        render an editor's draft (its video, edits, music, volumes)\n"
           "  --save-draft FILE   also write the job's draft to FILE (-o may then be left out)\n"
           "  --quiet             no progress bar, no console lines\n"
           "Exit codes: 0 done, 2 bad arguments, 3 unusable input, 4 export failed,\n"
           "5 the music track could not be downloaded, 130/143/129 stopped by\n"
           "SIGINT/SIGTERM/SIGHUP.\n";
}

std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args,
                                                std::string* error) {
    RenderOptions o;
    auto fail = [error](std::string message) {
        *error = std::move(message);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&](std::string* value) {
            if (i + 1 >= args.size())
                return false;
            *value = args[++i];
            return true;
        };
        std::string value;
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        } else if (a == "--list-music") {
            o.listMusic = true;
            return o;
        } else if (a == "--quiet" || a == "-q") {
            o.quiet = true;
        } else if (a == "-y" || a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "-o" || a == "--output") {
            if (!next(&o.output) || o.output.empty())
                return fail(a + ": needs the output file");
        } else if (a == "--speed") {
            RenderOptions::Stroke s;
            double v = 0;
            if (!next(&value) || !parseRange(value, &s.from, &s.to, &value) ||
                !parseNumber(value, &v))
                return fail("--speed: expected A:B=F with A and B from 0 to 1");
            if (v < 0.3 || v > 3.0)
                return fail("--speed: the factor " + value + " is outside 0.3...3");
            s.speed = v;
            o.speeds.push_back(s);
        } else if (a == "--effect") {
            RenderOptions::Stroke s;
            if (!next(&value) || !parseRange(value, &s.from, &s.to, &s.effect))
                return fail("--effect: expected A:B=NAME with A and B from 0 to 1");
            if (!effectFromCaseName(s.effect))
                return fail("--effect: unknown effect \"" + s.effect + "\"");
            o.effects.push_back(s);
        } else if (a == "--trim") {
            TrimRange trim;
            if (!next(&value))
                return fail(
                    "--trim: expected A:B, the seconds of the video where it starts and "
                    "ends (say 1.5:6)");
            if (auto problem = parseTrim(value, &trim))
                return fail("--trim: " + *problem);
            o.trim = trim;
        } else if (a == "--music") {
            if (!next(&value) || value.empty())
                return fail("--music: needs a music file or a catalogue track");
            o.music = value;
        } else if (a == "--video-volume" || a == "--music-volume") {
            double v = 0;
            if (!next(&value) || !parseNumber(value, &v) || v < 0 || v > 1)
                return fail(a + ": expected a volume from 0 to 1");
            (a == "--video-volume" ? o.videoVolume : o.musicVolume) = static_cast<float>(v);
        } else if (a == "--draft" || a == "--save-draft") {
            if (!next(&value) || value.empty())
                return fail(a + ": needs a draft file");
            (a == "--draft" ? o.draft : o.saveDraft) = value;
        } else if (a == "--size") {
            if (!next(&value) || !parseSize(value, &o.exportOptions))
                return fail("--size: expected 2160p, 1080p, 720p, 480p or WxH (say 1280x720)");
        } else if (a == "--fps") {
            double v = 0;
            if (!next(&value) || !parseNumber(value, &v) || v != std::floor(v) || v < 1 ||
                v > kMaximumExportFrameRate)
                return fail("--fps: expected a whole number of frames per second from 1 to " +
                            std::to_string(kMaximumExportFrameRate));
            o.exportOptions.frameRate = static_cast<int>(v);
        } else if (a == "--quality") {
            auto quality = next(&value) ? exportQualityNamed(value) : std::nullopt;
            if (!quality)
                return fail("--quality: expected standard, high or best");
            o.exportOptions.quality = *quality;
        } else if (a == "--smooth") {
            auto smoothing = next(&value) ? frameSmoothingNamed(value) : std::nullopt;
            if (!smoothing)
                return fail("--smooth: expected off, blend or motion");
            o.smoothing = *smoothing;
        } else if (a == "--frame") {
            double t = 0;
            if (!next(&value) || !parseNumber(value, &t) || t < 0)
                return fail("--frame: expected a time in seconds, 0 or more");
            o.frameSeconds = t;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return fail(a + ": unknown option");
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            return fail(a + ": only one input video is taken");
        }
    }
    if (o.draft) {
        // The draft holds the video and every edit; the command line adds none.
        if (!o.input.empty())
            return fail(o.input + ": --draft names its own video");
        if (!o.speeds.empty() || !o.effects.empty() || o.trim || o.music || o.videoVolume ||
            o.musicVolume || o.saveDraft)
            return fail(
                "--draft: the draft holds the edits; give only -o, -y, --size, --fps, --quality, "
                "--smooth, --frame, --quiet");
    } else if (o.input.empty()) {
        return fail("INPUT: no input video given");
    }
    if (o.output.empty() && !o.saveDraft)
        return fail("-o: no output file given");
    std::error_code ec;
    if (!o.output.empty()) {
        if (!o.input.empty() && fs::exists(o.input, ec) && fs::equivalent(o.input, o.output, ec))
            return fail("-o: the output would overwrite the input");
        std::string outputError;
        auto target = OutputPath::resolve(o.output, o.overwrite, &outputError);
        if (!target)
            return fail(outputError);
        o.outputTarget = target->target;
        if (!o.frameSeconds) {
            std::string extension = fs::path(o.output).extension().string();
            if (!extension.empty())
                extension.erase(0, 1);
            const ExportContainer* container = exportContainerOfExtension(extension);
            if (!container)
                return fail("-o: " + o.output + " must end in " + containerExtensions() +
                            " (the extension chooses the movie's format)");
            o.exportOptions.container = container;
        }
    } else if (o.frameSeconds) {
        return fail("--frame: needs -o for the picture");
    }
    if (o.music && !fs::is_regular_file(*o.music, ec)) {
        if (!isCatalogueTag(*o.music))
            return fail("--music: no file or catalogue track named " + *o.music);
        o.musicIsCatalogueTag = true;
    }
    return o;
}

}  // namespace vantro
