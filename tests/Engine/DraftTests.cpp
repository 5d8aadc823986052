#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
#include "Engine/DraftWriter.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

const Color kRed = Color::fromRGB255(250, 0, 44, 0.5f);
const Color kBlue = Color::fromRGB255(10, 132, 255, 0.5f);

// A draft with every field away from its default, over 12 slices.
Draft fullDraft(const std::string& sourcePath = "/videos/clip one.mov") {
    Draft d;
    d.source = {sourcePath, 123456, 1767000000123456789, 0x0123456789abcdefull};
    d.editedAtMs = 1767100000123;
    d.editedSeconds = 1.7333333333333334;
    d.speeds = {1, 1, 1, 0.3, 0.3, 2.75, 2.75, 2.75, 1, 1, 1, 0.4567};
    d.effects = {Effect::none,    Effect::none,      Effect::glitch,  Effect::glitch,
                 Effect::oldFilm, Effect::rainbow,   Effect::rainbow, Effect::none,
                 Effect::snow,    Effect::colorPop9, Effect::none,    Effect::black3};
    d.music = DraftMusic{"Sunny Day", "/cache/sounds/Sunny Day.mp3"};
    d.videoVolume = 0.25f;
    d.musicVolume = 0.8f;
    d.position = 0.41666666666666669;
    d.trim = TrimRange{0.25, 1.0};
    d.speedHistory = {{0.0, std::vector<double>(12, 1.0), std::vector<Color>(5, Color::clear())},
                      {0.5, d.speeds, {kRed, kRed, Color::clear(), kBlue, kBlue}, d.trim}};
    d.speedRedo = {{0.75, std::vector<double>(12, 3.0), std::vector<Color>(5, kBlue)}};
    d.effectHistory = {{0.0, std::vector<Effect>(12, Effect::none), std::vector<Color>(5)},
                       {0.25, d.effects, {kRed, Color::clear(), kRed, kRed, kBlue}}};
    d.effectRedo = {{0.5, std::vector<Effect>(12, Effect::flare), std::vector<Color>(5, kRed)},
                    {0.6, std::vector<Effect>(12, Effect::space), std::vector<Color>(5, kBlue)}};
    return d;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DraftCodec, RoundTripsEveryField) {
    for (bool withMusic : {true, false}) {
        Draft d = fullDraft();
        if (!withMusic)
            d.music.reset();
        else
            d.music->catalogueTag.reset();  // a file of the user's
        auto back = DraftCodec::decode(DraftCodec::encode(d));
        ASSERT_TRUE(back.draft) << back.error;
        EXPECT_EQ(*back.draft, d);
    }
    Draft d = fullDraft();
    auto back = DraftCodec::decode(DraftCodec::encode(d));
    ASSERT_TRUE(back.draft) << back.error;
    EXPECT_EQ(*back.draft, d);
}

TEST(DraftCodec, RunsAreCodedAsValueAndCount) {
    Draft d = fullDraft();
    d.speeds = std::vector<double>(300, 1.0);
    d.effects = std::vector<Effect>(300, Effect::none);
    d.speedHistory.clear();
    d.speedRedo.clear();
    d.effectHistory.clear();
    d.effectRedo.clear();
    const std::string text = DraftCodec::encode(d);
    EXPECT_NE(text.find("\"version\": 2"), std::string::npos);
    EXPECT_LT(text.size(), 1200u);  // 300 slices in one run each
    auto back = DraftCodec::decode(text);
    ASSERT_TRUE(back.draft) << back.error;
    EXPECT_EQ(back.draft->speeds.size(), 300u);
}

// Each case edits a valid draft's text and names a word the refusal must contain.
struct Hostile {
    const char* name;
    std::function<std::string(const std::string&)> make;
    const char* reason;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(DraftCodec, AVersionOneDraftKeepsTheWholeVideo) {
    Draft d = fullDraft();
    d.trim.reset();
    for (auto& snapshot : d.speedHistory)
        snapshot.trim.reset();
    std::string text = DraftCodec::encode(d);
    // As version 1 wrote it: no trim anywhere.
    text = replaced(text, "\"version\": 2", "\"version\": 1");
    text = replaced(text, "\"trim\": null,", "");
    ASSERT_EQ(text.find("trim"), std::string::npos);
    auto back = DraftCodec::decode(text);
    ASSERT_TRUE(back.draft) << back.error;
    EXPECT_EQ(*back.draft, d);
}

TEST(DraftCodec, RefusesHostileDraftsWithAMessage) {
    const std::vector<Hostile> cases = {
        {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "damaged"},
        {"empty", [](const std::string&) { return std::string(); }, "damaged"},
        {"not an object", [](const std::string&) { return std::string("[1, 2]"); }, "not a draft"},
        {"another format",
         [](const std::string& t) { return replaced(t, "vantro-draft", "vantro-project"); },
         "not a draft"},
        {"newer version",
         [](const std::string& t) { return replaced(t, "\"version\": 2", "\"version\": 7"); },
         "newer"},
        {"version zero",
         [](const std::string& t) { return replaced(t, "\"version\": 2", "\"version\": 0"); },
         "version"},
        {"version as text",
         [](const std::string& t) { return replaced(t, "\"version\": 2", "\"version\": \"1\""); },
         "version"},
        {"speeds as text",
         [](const std::string& t) {
             auto at = t.find("\"speeds\": ");
             auto end = t.find("\"undo\"", at);
             return t.substr(0, at) + "\"speeds\": \"fast\",\n " + t.substr(end);
         },
         "speeds"},
        {"missing field",
         [](const std::string& t) { return replaced(t, "\"videoVolume\"", "\"videoVolumeX\""); },
         "videoVolume is missing"},
        {"speed out of range", [](const std::string& t) { return replaced(t, "2.75", "0.0"); },
         "out of range"},
        {"huge run",
         [](const std::string& t) {
             return replaced(t, "[\n   1.0,\n   3\n  ]", "[\n   1.0,\n   900000000000\n  ]");
         },
         "longer"},
        {"slice count disagrees",
         [](const std::string& t) { return replaced(t, "\"slices\": 12", "\"slices\": 13"); },
         "every slice"},
        {"slices past the limit",
         [](const std::string& t) {
             return replaced(t, "\"slices\": 12", "\"slices\": 99999999999");
         },
         "slice count"},
        {"unknown effect",
         [](const std::string& t) { return replaced(t, "\"oldFilm\"", "\"../../etc\""); },
         "unknown effect"},
        {"bad fingerprint",
         [](const std::string& t) { return replaced(t, "0123456789abcdef", "xyz"); },
         "fingerprint"},
        {"negative size",
         [](const std::string& t) { return replaced(t, "\"size\": 123456", "\"size\": -1"); },
         "size"},
        {"deep nesting",
         [](const std::string&) { return std::string(200000, '[') + std::string(200000, ']'); },
         "not a draft"},
        {"trim shorter than kept",
         [](const std::string& t) { return replaced(t, "\"end\": 1.0", "\"end\": 0.5"); },
         "at least 0.5 s"},
        {"trim the wrong way round",
         [](const std::string& t) { return replaced(t, "\"end\": 1.0", "\"end\": 0.1"); },
         "before its end"},
        {"trim as text",
         [](const std::string& t) {
             auto at = t.find("\"trim\": {");
             return t.substr(0, at) + "\"trim\": \"0:1\"," + t.substr(t.find('}', at) + 2);
         },
         "trim is not an object"},
        {"trim missing from version 2",
         [](const std::string& t) { return replaced(t, "\"trim\": {", "\"trimX\": {"); },
         "trim is missing"},
        {"too many snapshots",
         [](const std::string& t) {
             std::string snap = "{\"position\":0,\"values\":[[1.0,12]],\"colors\":[]}";
             std::string many;
             for (size_t i = 0; i <= DraftCodec::kMaxSnapshots; ++i)
                 many += (i ? "," : "") + snap;
             auto at = t.find("\"redo\": [", t.find("\"speed\""));
             return t.substr(0, at) + "\"redo\": [" + many + "," + t.substr(at + 9);
         },
         "too many"},
    };
    const std::string valid = DraftCodec::encode(fullDraft());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = DraftCodec::decode(c.make(valid));
        EXPECT_FALSE(result.draft);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

TEST(DraftFiles, HostileFilesAreRefusedAndLeftInPlace) {
    testing::TempDir dir;
    const std::string fifo = dir.file("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.file("big.json");
    {
        std::ofstream out(big, std::ios::binary);
        out << "{";
    }
    std::filesystem::resize_file(big, DraftCodec::kMaxBytes + 10);
    const std::string broken = dir.file("broken.json");
    writeFile(broken, DraftCodec::encode(fullDraft()).substr(0, 100));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.path().string(), "not a regular file"},
        {dir.file("missing.json"), "gone"},
        {big, "larger"},
        {broken, "damaged"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        auto file = DraftFiles::read(path);
        EXPECT_FALSE(file.draft);
        EXPECT_NE(file.error.find(reason), std::string::npos) << file.error;
    }
    EXPECT_TRUE(std::filesystem::exists(broken));
    EXPECT_TRUE(std::filesystem::exists(big));
}

TEST(DraftFiles, ASourceThatIsNowAnotherFileIsRecognised) {
    testing::TempDir dir;
    const std::string video = dir.file("clip.mov");
    writeFile(video, std::string(3 << 20, 'a'));
    std::string error;
    auto source = DraftFiles::identify(video, &error);
    ASSERT_TRUE(source) << error;
    Draft d = fullDraft(video);
    d.source = *source;
    EXPECT_TRUE(DraftFiles::sourceMatches(d, &error)) << error;

    struct Change {
        const char* name;
        std::function<void()> apply;
        const char* reason;
    };
    const std::vector<Change> changes = {
        // Same size and time, one byte different in the last MiB: only the hash tells.
        {"last MiB",
         [&] {
             std::fstream f(video, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp((3 << 20) - 10);
             f.put('b');
         },
         "changed"},
        {"replaced by a FIFO",
         [&] {
             std::filesystem::remove(video);
             ASSERT_EQ(mkfifo(video.c_str(), 0600), 0);
         },
         "regular"},
        {"gone", [&] { std::filesystem::remove(video); }, "gone"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        writeFile(video, std::string(3 << 20, 'a'));
        auto again = DraftFiles::identify(video, &error);
        ASSERT_TRUE(again);
        d.source = *again;
        c.apply();
        if (std::string(c.name) == "last MiB") {
            // Put the time back, so the file differs in its bytes only.
            struct timespec ts[2];
            ts[0].tv_sec = ts[1].tv_sec = d.source.modifiedNs / 1000000000;
            ts[0].tv_nsec = ts[1].tv_nsec = d.source.modifiedNs % 1000000000;
            ASSERT_EQ(utimensat(AT_FDCWD, video.c_str(), ts, 0), 0);
        }
        EXPECT_FALSE(DraftFiles::sourceMatches(d, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        std::filesystem::remove(video);
    }
}

TEST(DraftFiles, AWriteKilledHalfWayLeavesThePreviousDraftReadable) {
    testing::TempDir dir;
    const std::string path = dir.file("draft.json");
    Draft before = fullDraft();
    std::string error;
    ASSERT_TRUE(DraftFiles::writeAtomically(path, DraftCodec::encode(before), &error)) << error;
    Draft after = fullDraft();
    after.speeds.assign(12, 0.5);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies with half of the new draft in the temporary file.
        DraftFiles::setHalfWrittenHookForTesting([] { _exit(9); });
        DraftFiles::writeAtomically(path, DraftCodec::encode(after), nullptr);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);  // the hook ran: the kill came half-way
    auto kept = DraftFiles::read(path);
    ASSERT_TRUE(kept.draft) << kept.error;
    EXPECT_EQ(*kept.draft, before);
    // The torn temporary file is not a draft of the list.
    auto listed = DraftFiles::list(dir.path().string());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, path);
    // A write that completes replaces it.
    ASSERT_TRUE(DraftFiles::writeAtomically(path, DraftCodec::encode(after), &error));
    EXPECT_EQ(*DraftFiles::read(path).draft, after);
}

TEST(DraftFiles, TheFolderFollowsXdgDataHomeAndListsTheNewestFirst) {
    testing::TempDir dir;
    testing::ScopedEnv env("XDG_DATA_HOME", dir.path().string());
    const std::string folder = DraftFiles::folder();
    EXPECT_EQ(folder, (dir.path() / "vantro" / "drafts").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(DraftFiles::fileFor(folder, "/a/clip.mov"),
              DraftFiles::fileFor(folder, "/a/./clip.mov"));
    EXPECT_NE(DraftFiles::fileFor(folder, "/a/clip.mov"),
              DraftFiles::fileFor(folder, "/b/clip.mov"));
    for (int i = 0; i < 3; ++i) {
        Draft d = fullDraft("/v/" + std::to_string(i) + ".mov");
        d.editedAtMs = 1000 + (i == 1 ? 500 : i);
        ASSERT_TRUE(DraftFiles::writeAtomically(DraftFiles::fileFor(folder, d.source.path),
                                                DraftCodec::encode(d), nullptr));
    }
    writeFile(folder + "/zz.json", "{");
    auto listed = DraftFiles::list(folder);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].draft->source.path, "/v/1.mov");
    EXPECT_EQ(listed[1].draft->source.path, "/v/2.mov");
    EXPECT_EQ(listed[2].draft->source.path, "/v/0.mov");
    EXPECT_FALSE(listed[3].draft);
}

TEST(DraftWriter, CoalescesAndFillsInTheSourceIdentity) {
    testing::TempDir dir;
    const std::string video = dir.file("clip.mov");
    writeFile(video, std::string(5000, 'v'));
    const std::string path = dir.file("draft.json");
    std::atomic<int> writes{0};
    std::atomic<int> failures{0};
    {
        DraftWriter writer([&](const std::string& file, const std::string& error) {
            ++(error.empty() && file == path ? writes : failures);
        });
        for (int i = 0; i < 50; ++i) {
            Draft d = fullDraft(video);
            d.source = {video, 0, 0, 0};
            d.position = i / 100.0;
            writer.submit(path, d);
        }
        writer.flush();
        EXPECT_FALSE(writer.isBusy());
        auto back = DraftFiles::read(path);
        ASSERT_TRUE(back.draft) << back.error;
        EXPECT_DOUBLE_EQ(back.draft->position, 0.49);
        EXPECT_EQ(back.draft->source.size, 5000u);
        EXPECT_TRUE(DraftFiles::sourceMatches(*back.draft, nullptr));
        // A draft of a video that cannot be read is reported, and nothing is written.
        writer.submit(dir.file("other.json"), fullDraft("/no/such/video.mov"));
    }
    EXPECT_GE(writes.load(), 1);
    EXPECT_LE(writes.load(), 50);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.json")));
}

}  // namespace
}  // namespace vantro
