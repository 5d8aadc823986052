#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "Music/LoopbackHttpServer.h"
#include "RenderRun.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using testing::ClipOptions;
using testing::probe;
using testing::TempDir;

using testing::q;
using testing::render;

// Probing a missing stream or file may give no text, on which stod would throw. The value -1 is
// far from any expected length, so the test fails at its comparison instead.
double seconds(const std::string& text) {
    return text.empty() ? -1 : std::stod(text);
}

class RenderCommand : public ::testing::Test {
  protected:
    // The derived fixtures inherit this, so each of their suites makes a clip of its own. Suites
    // run in turn, and the teardown of one comes before the setup of the next.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        ClipOptions o;
        o.seconds = 2.0;
        clip_ = testing::makeClip(*dir_, "clip", o);
    }
    static void TearDownTestSuite() { delete dir_; }
    static TempDir* dir_;
    static std::string clip_;
    // Must stay above exports_, which uses it in its initializer: members are initialised in order
    // of declaration. The environment members of derived fixtures rely on it as well.
    TempDir out_;
    // Exports go to a temporary folder of the test's own.
    testing::ScopedEnv exports_{"VANTRO_EXPORT_DIR", out_.file("exports")};
};
TempDir* RenderCommand::dir_ = nullptr;
std::string RenderCommand::clip_;

TEST_F(RenderCommand, TheReleaseSliceIsPartOfTheStroke) {
    // Released at 0.5 of 20 slices: slices 0...10 are slowed, 11 × 0.2 s + 9 × 0.1 s.
    std::string movie = out_.file("out.mov");
    auto r = render(q(clip_) + " -o " + q(movie) + " --quiet --speed 0:0.5=0.5");
    ASSERT_EQ(r.code, 0) << r.output;
    // The tolerance is tight for a reason: without the release slice the sum would be 10 × 0.2 s +
    // 10 × 0.1 s = 3.0 s, which has to fail.
    EXPECT_NEAR(seconds(probe(movie, "format=duration")), 3.1, 0.05);
}

TEST_F(RenderCommand, HelpNamesTheOptions) {
    auto r = render("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("--speed A:B=F"), std::string::npos);
    EXPECT_NE(r.output.find("colorMirror"), std::string::npos);
}

struct DurationCase {
    const char* name;
    std::string args;
    double seconds;
};

// GoogleTest finds this through the argument's namespace and uses it to show the case in reports;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderDuration : public RenderCommand, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(RenderDuration, WritesAMovieOfTheRetimedLength) {
    std::string movie = out_.file("out.mov");
    auto r = render(q(clip_) + " -o " + q(movie) + " --quiet " + GetParam().args);
    ASSERT_EQ(r.code, 0) << r.output;
    // The probe tool reports a family of names for this container, beginning with mov, so the
    // match is made at position 0 and not on the whole text.
    EXPECT_EQ(probe(movie, "format=format_name").find("mov"), 0u);
    EXPECT_EQ(probe(movie, "stream=codec_name", "v:0"), "h264");
    EXPECT_EQ(probe(movie, "stream=codec_name", "a:0"), "aac");
    EXPECT_NEAR(seconds(probe(movie, "format=duration")), GetParam().seconds, 0.1);
    // Only the movie is left: no partial file beside it, no export in the temporary folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_.path()),
                            std::filesystem::directory_iterator()),
              2);  // the movie and the exports folder
    EXPECT_TRUE(std::filesystem::is_empty(out_.file("exports")));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RenderDuration,
    ::testing::Values(
        DurationCase{"unchanged", "", 2.0},
        DurationCase{"slow first half", "--speed 0:0.45=0.5", 3.0},
        DurationCase{"wraps to the end", "--speed 0.5:0.25=2", 1.5},
        DurationCase{"slow and effect", "--speed 0.25:0.7=0.5 --effect 0:1=rainbow", 3.0},
        DurationCase{"trimmed", "--trim 0.5:1.5", 1.0},
        // Source 0.25…1 s slowed to half, then 0.25 s as it was.
        DurationCase{"trimmed after a stroke", "--speed 0:0.45=0.5 --trim 0.25:1.25", 1.75}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

TEST_F(RenderCommand, MusicUnderASilentVideoGivesItSound) {
    ClipOptions o;
    o.audio = false;
    o.seconds = 1.5;
    std::string silent = testing::makeClip(out_, "silent", o);
    std::string music = out_.file("tone.m4a");
    // The tone lasts 0.5 s, a third of the video, so the length check below shows that the music
    // does not shorten the movie.
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "sine=frequency=500:duration=0.5 -c:a aac " +
                                  q(music)),
              0);
    std::string movie = out_.file("music.mov");
    auto r = render(q(silent) + " -o " + q(movie) + " --music " + q(music) +
                    " --music-volume 0.5 --quiet");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(probe(movie, "stream=codec_name", "a:0"), "aac");
    EXPECT_NEAR(seconds(probe(movie, "format=duration")), 1.5, 0.1);
}

TEST_F(RenderCommand, FrameOfARotatedVideoIsUpright) {
    ClipOptions o;
    o.seconds = 1.0;
    o.rotation = 90;
    o.audio = false;
    std::string portrait = testing::makeClip(out_, "portrait", o);
    std::string png = out_.file("frame.png");
    auto r = render(q(portrait) + " -o " + q(png) + " --effect 0:1=colorPop9 --frame 0.5");
    ASSERT_EQ(r.code, 0) << r.output;
    // The quarter turn has to be applied to the pixels: width 180 comes first, then height 320,
    // one value to a line.
    EXPECT_EQ(probe(png, "stream=width,height"), "180\n320");
}

TEST_F(RenderCommand, AFramePastTheEndIsABadArgument) {
    // The clip lasts 2 s, so second 9 lies outside it and is refused as an argument, before a
    // picture is written.
    auto r = render(q(clip_) + " -o " + q(out_.file("f.png")) + " --frame 9");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("--frame"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out_.file("f.png")));
}

struct ErrorCase {
    const char* name;
    std::string args;  // {in} and {out} are replaced
    int code;
    // Text that has to occur somewhere in the output, usually the option or the reason at fault.
    std::string mentions;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderError : public RenderCommand, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RenderError, ExitsWithAMessageAndLeavesNothing) {
    std::string args = GetParam().args;
    auto replace = [&](const std::string& key, const std::string& value) {
        for (auto at = args.find(key); at != std::string::npos; at = args.find(key))
            args.replace(at, key.size(), value);
    };
    std::string text = testing::makeTextFile(out_, "notes.mov");
    std::string empty = out_.file("empty.mp4");
    std::ofstream{empty};
    std::string audioOnly = out_.file("tone.m4a");
    testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -c:a aac " +
                        q(audioOnly));
    replace("{clip}", q(clip_));
    replace("{text}", q(text));
    replace("{empty}", q(empty));
    replace("{audio}", q(audioOnly));
    // Inputs that are not files at all, and a picture larger than the renderer draws.
    const std::string folder = out_.file("folder.mov"), fifo = out_.file("pipe.mov"),
                      loop = out_.file("loop.mov"), huge = out_.file("huge.y4m");
    std::filesystem::create_directory(folder);
    ::mkfifo(fifo.c_str(), 0600);
    std::filesystem::create_symlink(out_.file("loop2.mov"), loop);
    std::filesystem::create_symlink(loop, out_.file("loop2.mov"));
    std::ofstream(huge, std::ios::binary)
        << "YUV4MPEG2 W16000 H16000 F30:1 Ip A1:1 C420jpeg\nFRAME\n"
        << std::string(4096, '\x80');
    replace("{folder}", q(folder));
    replace("{fifo}", q(fifo));
    replace("{loop}", q(loop));
    replace("{huge}", q(huge));
    replace("{outmkv}", q(out_.file("result.mkv")));
    replace("{outbare}", q(out_.file("result")));
    replace("{out}", q(out_.file("result.mov")));
    auto r = render(args);
    EXPECT_EQ(r.code, GetParam().code) << r.output;
    EXPECT_NE(r.output.find(GetParam().mentions), std::string::npos) << r.output;
    for (const char* name : {"result.mov", "result.mkv", "result"})
        EXPECT_FALSE(std::filesystem::exists(out_.file(name))) << name;
}

// Between two source frames of a slowed stretch each mode makes its own picture; on a source
// frame's instant all three show that frame.
TEST_F(RenderCommand, SmoothChoosesHowSlowedFramesBetweenSourceFramesAreMade) {
    auto frame = [&](const std::string& mode, const std::string& at) {
        const std::string png = out_.file(mode + at + ".png");
        auto r = render(q(clip_) + " -o " + q(png) + " -y --speed 0:1=0.5 --smooth " + mode +
                        " --frame " + at);
        EXPECT_EQ(r.code, 0) << r.output;
        std::ifstream in(png, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string between = "0.7", onFrame = "0.8";  // source 0.35 s and 0.4 s
    EXPECT_NE(frame("off", between), frame("blend", between));
    EXPECT_NE(frame("blend", between), frame("motion", between));
    EXPECT_NE(frame("off", between), frame("motion", between));
    EXPECT_EQ(frame("off", onFrame), frame("blend", onFrame));
    EXPECT_EQ(frame("off", onFrame), frame("motion", onFrame));
}

// The size, rate, quality and format asked for on the command line are the movie's.
TEST_F(RenderCommand, SizeRateQualityAndFormatComeFromTheCommandLine) {
    const std::string out = out_.file("small.MP4");
    auto r = render(q(clip_) + " -o " + q(out) + " --size 160x160 --fps 60 --quality best --quiet");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(probe(out, "stream=width,height,avg_frame_rate", "v:0"), "160\n90\n60/1");
    EXPECT_EQ(probe(out, "format_tags=major_brand"), "isom");
    EXPECT_NEAR(seconds(probe(out, "stream=duration", "v:0")), 2.0, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(std::filesystem::is_empty(out_.file("exports")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderError,
    ::testing::Values(
        ErrorCase{"no_output", "{clip}", 2, "-o"}, ErrorCase{"no_input", "-o {out}", 2, "INPUT"},
        ErrorCase{"speed_out_of_range", "{clip} -o {out} --speed 0:1=5", 2, "--speed"},
        ErrorCase{"speed_malformed", "{clip} -o {out} --speed 0.5=2", 2, "--speed"},
        ErrorCase{"position_past_one", "{clip} -o {out} --speed 0:1.5=2", 2, "--speed"},
        ErrorCase{"unknown_effect", "{clip} -o {out} --effect 0:1=sparkle", 2, "sparkle"},
        ErrorCase{"unknown_option", "{clip} -o {out} --fast", 2, "--fast"},
        ErrorCase{"volume", "{clip} -o {out} --video-volume 2", 2, "--video-volume"},
        ErrorCase{"missing_folder", "{clip} -o /nonexistent-folder/x.mov", 2, "does not exist"},
        ErrorCase{"missing_music", "{clip} -o {out} --music /nonexistent.mp3", 2, "--music"},
        ErrorCase{"missing_input", "/nonexistent.mp4 -o {out}", 3, "no such file"},
        ErrorCase{"not_a_video", "{text} -o {out}", 3, "not a readable video (cannot open "},
        ErrorCase{"empty_file", "{empty} -o {out}", 3, "empty"},
        ErrorCase{"audio_only", "{audio} -o {out}", 3, "no video picture"},
        ErrorCase{"folder", "{folder} -o {out}", 3, "is a folder, not a video file"},
        ErrorCase{"fifo", "{fifo} -o {out}", 3, "is a FIFO, not a video file"},
        ErrorCase{"device", "/dev/zero -o {out}", 3, "is a device, not a video file"},
        ErrorCase{"link_loop", "{loop} -o {out}", 3, "is a link that leads nowhere"},
        ErrorCase{"huge_picture", "{huge} -o {out}", 3, "16000×16000 pixels"},
        ErrorCase{"size_larger_than_source", "{clip} -o {out} --size 720p", 2, "cannot give 720p"},
        ErrorCase{"box_larger_than_source", "{clip} -o {out} --size 640x640", 2, "enlarging"},
        ErrorCase{"size_malformed", "{clip} -o {out} --size big", 2, "--size"},
        ErrorCase{"fps_zero", "{clip} -o {out} --fps 0", 2, "--fps"},
        ErrorCase{"fps_fraction", "{clip} -o {out} --fps 29.97", 2, "--fps"},
        ErrorCase{"fps_too_high", "{clip} -o {out} --fps 500", 2, "--fps"},
        ErrorCase{"quality_unknown", "{clip} -o {out} --quality ultra", 2, "--quality"},
        ErrorCase{"smooth_unknown", "{clip} -o {out} --smooth fast", 2, "--smooth"},
        ErrorCase{"other_extension", "{clip} -o {outmkv}", 2, ".mov or .mp4"},
        ErrorCase{"no_extension", "{clip} -o {outbare}", 2, ".mov or .mp4"},
        ErrorCase{"trim_malformed", "{clip} -o {out} --trim 0.5-1.5", 2, "--trim: expected A:B"},
        ErrorCase{"trim_reversed", "{clip} -o {out} --trim 1.5:0.5", 2, "before its end"},
        ErrorCase{"trim_too_short", "{clip} -o {out} --trim 1:1.25", 2, "at least 0.5 s"},
        ErrorCase{"trim_negative", "{clip} -o {out} --trim -1:1", 2, "before the video"},
        ErrorCase{"trim_past_the_end", "{clip} -o {out} --trim 1:2.5", 2,
                  "past the end of the 2 s video"},
        ErrorCase{"trim_with_a_draft", "--draft {text} -o {out} --trim 0:1", 2,
                  "the draft holds the edits"}),
    [](const auto& info) { return std::string(info.param.name); });

// FFmpeg's own lines are silenced too: a quiet failed run prints its one line and nothing else.
TEST_F(RenderCommand, QuietSilencesTheMediaLibrariesOwnLog) {
    const std::string huge = out_.file("huge.y4m");
    std::ofstream(huge, std::ios::binary)
        << "YUV4MPEG2 W16000 H16000 F30:1 Ip A1:1 C420jpeg\nFRAME\n"
        << std::string(4096, '\x80');
    auto r = render(q(huge) + " -o " + q(out_.file("x.mov")) + " --quiet");
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_EQ(r.output.rfind("vantro-render: ", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST_F(RenderCommand, AnOutputThatCannotBeWrittenFailsTheExport) {
    // /proc refuses new files even to root.
    auto r = render(q(clip_) + " -o /proc/vantro-test.mov --quiet");
    // The folder itself exists, so this is not the missing-folder case with its code 2; the
    // failure comes when the movie is written.
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_NE(r.output.find("vantro-render:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("/proc/vantro-test.mov"));
}

TEST_F(RenderCommand, AFailedRunKeepsAnExistingOutput) {
    std::string movie = out_.file("keep.mov");
    std::ofstream(movie) << "previous";
    // Even when it may be replaced.
    auto r = render(testing::makeTextFile(out_, "bad.mp4") + " -o " + q(movie) + " -y");
    // The input is plain text, so the run ends with the input code and must not have touched the
    // output on the way, although -y allowed it.
    EXPECT_EQ(r.code, 3);
    std::ifstream in(movie);
    // Reading a single word is enough, since the old content has no blanks.
    std::string content;
    in >> content;
    EXPECT_EQ(content, "previous");
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// The catalogue from the command line, with the cache and settings in folders of the test's own.
class RenderMusicCommand : public RenderCommand {
  protected:
    // An empty cache for each test means that no track counts as downloaded at the start.
    testing::ScopedEnv cacheHome_{"XDG_CACHE_HOME", out_.file("cache")};
    testing::ScopedEnv configHome_{"XDG_CONFIG_HOME", out_.file("config")};
    static constexpr const char* kTrack = "morning-tide_by_ada-marlowe_vantro";
};

TEST_F(RenderMusicCommand, ACatalogueTrackIsDownloadedThenLaidUnderTheVideo) {
    // The rows whose state column says the file is on this machine.
    auto downloadedRows = [](const std::string& listing) {
        std::vector<std::string> rows;
        std::istringstream lines(listing);
        // The two leading blanks are part of the match: a row ending in "not downloaded", with one
        // blank before the last word, would not be counted.
        const std::string state = "  downloaded";
        for (std::string row; std::getline(lines, row);) {
            // The size is compared first because the subtraction is unsigned: for a shorter row it
            // would wrap to a huge position, and compare would throw.
            if (row.size() > state.size() &&
                row.compare(row.size() - state.size(), state.size(), state) == 0)
                rows.push_back(row);
        }
        return rows;
    };
    auto before = render("--list-music");
    ASSERT_EQ(before.code, 0) << before.output;
    // The blank after the name makes sure that a longer name with the same beginning does not
    // match.
    EXPECT_NE(before.output.find(std::string(kTrack) + " "), std::string::npos);
    EXPECT_TRUE(downloadedRows(before.output).empty()) << before.output;

    std::string movie = out_.file("music.mov");
    auto r = render(q(clip_) + " -o " + q(movie) + " --music " + kTrack + " --quiet");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(probe(movie, "stream=codec_name", "a:0"), "aac");
    EXPECT_NEAR(seconds(probe(movie, "format=duration")), 2.0, 0.1);

    // A second process reads the listing, so the download has to be found on disk and not in the
    // memory of the run that made it.
    auto after = downloadedRows(render("--list-music").output);
    ASSERT_EQ(after.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the row, so this is a
    // "starts with" test.
    EXPECT_EQ(after[0].rfind(kTrack, 0), 0u) << after[0];
}

TEST_F(RenderMusicCommand, ATrackThatCannotBeDownloadedFailsWithoutAMovie) {
    std::filesystem::create_directories(out_.file("config") + "/Vantro");
    // The settings folder was given to the command through XDG_CONFIG_HOME. The source points to a
    // folder that is not created, so the download fails without any network.
    std::ofstream(out_.file("config") + "/Vantro/Vantro.conf")
        << "[General]\nmusicPackSource=file://" << out_.file("no-pack") << "\n";
    std::string movie = out_.file("music.mov");
    auto r = render(q(clip_) + " -o " + q(movie) + " --music " + kTrack + " --quiet");
    EXPECT_EQ(r.code, 5) << r.output;
    EXPECT_NE(r.output.find(kTrack), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(movie));
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// A catalogue track from a music server that misbehaves.
class RenderHostileMusicServer : public RenderMusicCommand {
  protected:
    // Serves the track slowly; downloads must bring `minimumRate` bytes a second.
    void serveTrickle(int minimumRate, int windowMs) {
        // The fixed seed gives the same 4000 bytes on each run. They need not be real music,
        // because neither test lets the download finish.
        std::mt19937 rng(9);
        std::string bytes(4000, '\0');
        for (auto& c : bytes)
            c = static_cast<char>(rng());
        std::string bytesFile = out_.file("track.bin");
        std::ofstream(bytesFile, std::ios::binary) << bytes;
        // The tool prints the digest and then the file name; a SHA-256 digest is 64 hexadecimal
        // digits, so the rest is cut off.
        std::string sha = testing::commandOutput("sha256sum " + q(bytesFile)).substr(0, 64);
        std::string file = std::string(kTrack) + ".mp3";
        // Size and digest agree with the bytes served, which leaves the slow transfer as the only
        // thing wrong with this track.
        server_.route("/pack/manifest.json",
                      {200, "{\"resources\": {\"" + std::string(kTrack) + "\": {\"file\": \"" +
                                file + "\", \"size\": " + std::to_string(bytes.size()) +
                                ", \"sha256\": \"" + sha + "\"}}}"});
        server_.route("/pack/" + file, {200, bytes, testing::LoopbackHttpServer::Mode::trickle});
        std::filesystem::create_directories(out_.file("config") + "/Vantro");
        std::ofstream(out_.file("config") + "/Vantro/Vantro.conf")
            << "[General]\nmusicPackSource=" << server_.baseUrl() << "/pack\n"
            << "musicPackMinimumBytesPerSecond=" << minimumRate << "\n"
            << "musicPackRateWindowMs=" << windowMs << "\n";
    }
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        std::error_code ec;
        // The folder may not exist yet, or may change while it is read. With the error code the
        // iterator then ends the loop instead of throwing, and what was found so far is returned.
        for (std::filesystem::directory_iterator it(out_.file("cache/vantro/music-pack"), ec), e;
             !ec && it != e; it.increment(ec))
            if (it->path().filename().string().find(".part-") != std::string::npos)
                found.push_back(it->path().string());
        return found;
    }
    // Serves from the test's own process while the command runs in another, so it has to outlive
    // the runs that use it.
    testing::LoopbackHttpServer server_;
};

TEST_F(RenderHostileMusicServer, ATricklingServerFailsTheRunWithTheMusicCode) {
    // At the required 1000 bytes a second the 4000 bytes would take 4 s; the trickle has to stay
    // below that rate, judged over windows of 500 ms.
    serveTrickle(1000, 500);
    std::string movie = out_.file("music.mov");
    auto started = std::chrono::steady_clock::now();
    auto r = render(q(clip_) + " -o " + q(movie) + " --music " + kTrack + " --quiet");
    EXPECT_EQ(r.code, 5) << r.output;
    EXPECT_NE(testing::lastLine(r.output).find("too slow"), std::string::npos) << r.output;
    // Shows that the run gives up by itself and does not sit through the whole trickle.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(std::filesystem::exists(movie));
    // A failure that the command notices has to clear its partial file at once, unlike the kill in
    // the next test.
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(RenderHostileMusicServer, AKilledDownloadsTemporaryIsSweptByTheNextRun) {
    // One byte a second over a window of 60 s is so lenient that the slow download is still
    // running when the test kills it.
    serveTrickle(1, 60000);
    std::string log = out_.file("log.txt");
    pid_t pid = testing::spawnRender(
        {clip_, "-o", out_.file("music.mov"), "--music", kTrack, "--quiet"}, log);
    ASSERT_GT(pid, 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The kill must come after the partial file appears, or there would be nothing to sweep. The
    // time limit keeps a run that never gets there from hanging the test.
    while (temporaries().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // SIGKILL cannot be caught, so the process had no chance to clean up, and waitpid has returned
    // only after its end: the folder no longer changes.
    auto left = temporaries();
    // Stops the test here if the file is missing, since left[0] is used next.
    ASSERT_EQ(left.size(), 1u);
    // Older than a transfer that has only just begun.
    std::filesystem::last_write_time(
        left[0], std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    // Listing the catalogue downloads nothing, yet it has to be enough to sweep the old file.
    auto listing = render("--list-music");
    EXPECT_EQ(listing.code, 0) << listing.output;
    EXPECT_TRUE(temporaries().empty());
}

}  // namespace
}  // namespace vantro
