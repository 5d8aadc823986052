#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "ExportTestsSupport.h"
#include "Media/ExportSession.h"
#include "Media/VideoComposition.h"
#include "support/CompletionLatch.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using namespace vantro::testing;
namespace fs = std::filesystem;

// Waits for an export; counts completions so a second call shows.
struct ExportRun {
    // Kept after the run so that tests can read status, error and progress. It is null when the
    // session could not be made.
    std::shared_ptr<ExportSession> session;
    int completions = 0;
};

// Blocks until the export has ended. The whileRunning hook runs on the calling thread, after the
// start and before the wait, so a test can cancel from there.
ExportRun runExport(const MutableComposition& c, const std::string& out, bool faststart = true,
                    std::shared_ptr<const VideoComposition> video = nullptr,
                    std::function<void(ExportSession&)> whileRunning = nullptr) {
    ExportRun run;
    run.session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
    // The fatal ASSERT macros work only in functions returning void, hence a plain expectation
    // followed by an early return.
    EXPECT_TRUE(run.session);
    if (!run.session)
        return run;
    run.session->setOutputURL(out);
    run.session->setOutputFileType(kAVFileTypeQuickTimeMovie);
    run.session->setShouldOptimizeForNetworkUse(faststart);
    run.session->setVideoComposition(
        video ? video : VideoComposition::videoCompositionWithAsset(c, nullptr));
    CompletionLatch done;
    run.session->exportAsynchronously(done.handler());
    if (whileRunning)
        whileRunning(*run.session);
    EXPECT_TRUE(done.waitFor(std::chrono::seconds(120)));
    // A second completion would arrive right after the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.completions = done.calls();
    return run;
}

// Files in a folder other than `keep`: partial files left behind.
std::vector<std::string> leftovers(const fs::path& folder, const std::set<std::string>& keep) {
    std::vector<std::string> out;
    // Looks at the folder's direct entries only; a subfolder counts as one entry under its own
    // name.
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!keep.count(e.path().filename().string()))
            out.push_back(e.path().filename().string());
    }
    return out;
}

// Text that holds no number gives 0.
double probeSeconds(const std::string& path, const std::string& stream) {
    return std::atof(probe(path, "stream=duration", stream).c_str());
}

// A 30 fps clip whose frames carry their index: the left half's grey level is index % 16, the
// right half's index / 16, coarse enough to survive compression. With a 440 Hz tone.
std::string makeIndexClip(const TempDir& dir, const std::string& name, double seconds) {
    std::string path = dir.file(name + ".mp4");
    // Frame 37 gets 37 mod 16 = 5 on the left and 37 / 16 = 2 on the right, drawn as grey 5*16+8 =
    // 88 and 2*16+8 = 40. The added 8 puts each grey in the middle of its step of 16, which leaves
    // room for coding error on both sides. Two digits of 16 values tell 256 frames apart, and 3 s
    // at 30 fps needs 90.
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=c=black:s=160x90:r=30:d=" +
        std::to_string(seconds) +
        ",format=gray,geq=lum='if(lt(X,W/2),mod(N,16),floor(N/16))*16+8'\" -f lavfi -i "
        "sine=frequency=440:sample_rate=48000:duration=" +
        std::to_string(seconds) +
        " -c:v libx264 -preset ultrafast -qp 10 -pix_fmt yuv420p -g 15 -c:a aac -ac 2 -shortest "
        "\"" +
        path + "\"";
    EXPECT_EQ(runCommand(cmd), 0) << cmd;
    return path;
}

// The index every frame of a movie shows, read back through the ffmpeg CLI.
std::vector<int> frameIndexes(const TempDir& dir, const std::string& movie, int width, int height) {
    std::string raw = dir.file("frames.gray");
    EXPECT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + movie +
                         "\" -f rawvideo -pix_fmt gray \"" + raw + "\""),
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int> out;
    // Grey frames take one byte per pixel and follow one another without headers, so width and
    // height must match the movie or every later frame is read shifted.
    const size_t frame = static_cast<size_t>(width) * height;
    for (size_t f = 0; f + frame <= bytes.size(); f += frame) {
        // Averages the middle of one half of the picture, away from its borders and from the seam
        // between the halves, where compression mixes the two greys. At 160 by 90 the left half
        // uses columns 20 to 59 and rows 22 to 66. A mean of 88 gives (88 - 8) / 16 = 5.
        auto level = [&](int x0) {
            double sum = 0;
            int n = 0;
            for (int y = height / 4; y < 3 * height / 4; ++y)
                for (int x = x0 + width / 8; x < x0 + 3 * width / 8; ++x, ++n)
                    sum += bytes[f + static_cast<size_t>(y) * width + x];
            return static_cast<int>(std::lround((sum / n - 8) / 16));
        };
        // Left digit plus 16 times the right digit: 5 + 16 * 2 = 37.
        out.push_back(level(0) + 16 * level(width / 2));
    }
    return out;
}

// Decodes to mono at 48000 samples per second, so a sample's index divided by 48000 is its time in
// seconds.
std::vector<float> decodedSound(const TempDir& dir, const std::string& movie) {
    std::string raw = dir.file("sound.f32");
    EXPECT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + movie +
                         "\" -f f32le -ac 1 -ar 48000 \"" + raw + "\""),
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

TEST(ExportSession, WritesAFaststartQuickTimeMovieOfH264HighAndAac) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 2.0}));
    MutableComposition c;
    insertSource(c, *asset);
    // The movies get a folder of their own, so the source clip does not show up among the
    // leftovers.
    fs::create_directories(dir.path() / "out");
    for (bool faststart : {true, false}) {
        std::string out = (dir.path() / "out" / (faststart ? "fast.mov" : "plain.mov")).string();
        auto run = runExport(c, out, faststart);
        ASSERT_EQ(run.session->status(), ExportStatus::completed)
            << testing::textOf(run.session->error());
        EXPECT_EQ(run.completions, 1);
        EXPECT_FLOAT_EQ(run.session->progress(), 1.0f);
        auto atoms = topLevelAtoms(out);
        ASSERT_GE(indexOf(atoms, "moov"), 0);
        ASSERT_GE(indexOf(atoms, "mdat"), 0);
        // With the option on, the index atom comes before the media data, so a player can start
        // before the whole file has arrived. With it off, the order must be the reverse.
        EXPECT_EQ(indexOf(atoms, "moov") < indexOf(atoms, "mdat"), faststart);
    }
    std::string out = (dir.path() / "out" / "fast.mov").string();
    EXPECT_TRUE(leftovers(dir.path() / "out", {"fast.mov", "plain.mov"}).empty());
    EXPECT_NE(probe(out, "format=format_name").find("mov"), std::string::npos);
    EXPECT_EQ(probe(out, "stream=codec_name,profile,pix_fmt,width,height", "v:0"),
              "h264\nHigh\n320\n180\nyuv420p");
    EXPECT_EQ(probe(out, "stream=codec_name,profile,channels", "a:0"), "aac\nLC\n2");
    EXPECT_GE(std::atoi(probe(out, "stream=bit_rate", "a:0").c_str()), 180000);
    EXPECT_EQ(probe(out, "stream=avg_frame_rate", "v:0"), "30/1");
    // The picture may be off by one frame and the sound by one AAC packet of 1024 samples, about
    // 21 ms, since neither can end partway through its unit.
    EXPECT_NEAR(probeSeconds(out, "v:0"), 2.0, 1.0 / 30 + 1e-6);
    EXPECT_NEAR(probeSeconds(out, "a:0"), 2.0, 1024.0 / 48000 + 1e-6);
}

TEST(ExportSession, KeepsTheRotationAsTheDisplaySize) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "rotated", {.seconds = 1.0, .rotation = 90}));
    MutableComposition c;
    insertSource(c, *asset);
    std::string out = dir.file("upright.mov");
    auto run = runExport(c, out);
    ASSERT_EQ(run.session->status(), ExportStatus::completed)
        << testing::textOf(run.session->error());
    // The 320 by 180 clip turned by 90 degrees comes out with its sides swapped.
    EXPECT_EQ(probe(out, "stream=width,height", "v:0"), "180\n320");
    // Upright pixels: no rotation is left for the player to apply.
    EXPECT_EQ(probe(out, "stream_side_data=rotation", "v:0"), "");
}

TEST(ExportSession, RetimedFramesShowTheMappedSourceFrameAndTheSlowedToneKeepsItsPitch) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeIndexClip(dir, "index", 3.0));
    MutableComposition c;
    insertSource(c, *asset);
    // N = 30 slices of 0.1 s, slices 10…19 at 0.5: 4.0 s out.
    std::vector<double> speeds(30, 1.0);
    std::fill(speeds.begin() + 10, speeds.begin() + 20, 0.5);
    retime(c, speeds);
    // 1.0 s + 1.0 s at half speed + 1.0 s is 4.0 s. Checking it here separates a retiming error
    // from an export error.
    ASSERT_EQ(c.playbackDuration(), at600(4.0));
    std::string out = dir.file("retimed.mov");
    auto run = runExport(c, out);
    ASSERT_EQ(run.session->status(), ExportStatus::completed)
        << testing::textOf(run.session->error());

    auto shown = frameIndexes(dir, out, 160, 90);
    ASSERT_EQ(shown.size(), 120u);
    for (int i = 0; i < 120; ++i) {
        // Source frame at or before the mapped time: i for the first second, (i + 30) / 2 while
        // slowed, i − 30 after.
        int expected = i < 30 ? i : (i < 90 ? (i + 30) / 2 : i - 30);
        EXPECT_EQ(shown[i], expected) << "output frame " << i;
    }
    auto sound = decodedSound(dir, out);
    // The slowed part lasts from 1.0 s to 3.0 s. Leaving out 0.2 s at each end keeps the speed
    // changes out of the measurement. Sound merely played at half speed would measure 220 Hz here.
    std::vector<float> slowed(sound.begin() + 48000 * 1.2, sound.begin() + 48000 * 2.8);
    EXPECT_NEAR(zeroCrossingHz(slowed, 48000), 440.0, 440.0 * 0.02);
    EXPECT_NEAR(probeSeconds(out, "a:0"), probeSeconds(out, "v:0"), 1024.0 / 48000 + 1e-6);
}

TEST(ExportSession, SoundOfManyRunsEndsWithThePicture) {
    TempDir dir;
    // 5 + 60 + 10 slices over 7.5 s are 0.1 s each. In the middle every pair turns 0.2 s of source
    // into 0.2 + 0.05 = 0.25 s, so the movie lasts 0.5 + 7.5 + 1.0 = 9.0 s. Each slice there has
    // another speed than the one before, so a small rounding error in each run would add up.
    std::vector<double> speeds(5, 1.0);
    for (int i = 0; i < 60; ++i)
        speeds.push_back(i % 2 ? 2.0 : 0.5);
    speeds.insert(speeds.end(), 10, 1.0);
    // The click lies behind all the speed changes, at 7.25 s of source, so it shows any drift they
    // built up. It should sound at 8.75 s.
    auto clicks = makeClicks(dir, "clicks", {7.25}, 7.5);
    std::string clip = dir.file("clip.mp4");
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                         "testsrc2=size=160x90:rate=30:duration=7.5 -i \"" +
                         clicks + "\" -c:v libx264 -preset ultrafast -c:a aac -b:a 192k \"" + clip +
                         "\""),
              0);
    auto asset = Asset::assetWithURL(clip);
    MutableComposition c;
    insertSource(c, *asset);
    retime(c, speeds);
    const double duration = mappedTime(speeds, 7.5);
    std::string out = dir.file("runs.mov");
    auto run = runExport(c, out);
    ASSERT_EQ(run.session->status(), ExportStatus::completed)
        << testing::textOf(run.session->error());
    EXPECT_NEAR(probeSeconds(out, "v:0"), duration, 1.0 / 30 + 1e-6);
    EXPECT_NEAR(probeSeconds(out, "a:0"), probeSeconds(out, "v:0"), 1024.0 / 48000 + 1e-6);
    auto sound = decodedSound(dir, out);
    const double expected = mappedTime(speeds, 7.25);
    // The search starts 50 ms early and stops at the first loud sample. If the click is missing it
    // runs to the end of the sound, too far off to pass.
    size_t onset = static_cast<size_t>((expected - 0.05) * 48000);
    while (onset < sound.size() && std::fabs(sound[onset]) < 0.3f)
        ++onset;
    EXPECT_NEAR(onset / 48000.0, expected, 0.010);
}

TEST(ExportSession, FailuresLeaveNothingBehind) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 1.0}));
    MutableComposition c;
    insertSource(c, *asset);
    // Two places that can't hold a file: a folder that doesn't exist, and a path that goes through
    // an ordinary file.
    struct Case {
        std::string name;
        std::string output;
    } cases[] = {
        {"missing folder", dir.file("nowhere/out.mov")},
        {"folder is a file", dir.file("clip.mp4") + "/out.mov"},
    };
    for (const auto& k : cases) {
        auto run = runExport(c, k.output);
        EXPECT_EQ(run.session->status(), ExportStatus::failed) << k.name;
        EXPECT_NE(testing::textOf(run.session->error()), "") << k.name;
        EXPECT_EQ(run.completions, 1) << k.name;
        EXPECT_FALSE(fs::exists(k.output)) << k.name;
    }
    // An existing file is never replaced.
    std::string taken = makeTextFile(dir, "taken.mov");
    auto run = runExport(c, taken);
    EXPECT_EQ(run.session->status(), ExportStatus::failed);
    // The size is that of the text file put there before the export.
    EXPECT_EQ(fs::file_size(taken), 1000u);
    // Covers all three runs. A "nowhere" folder created on the way would be listed too.
    EXPECT_TRUE(leftovers(dir.path(), {"clip.mp4", "taken.mov"}).empty());
}

TEST(ExportSession, CancellingStopsAndRemovesThePartialFile) {
    TempDir dir;
    // Longer and larger than the other clips, so that plenty of work is left when the cancel
    // comes.
    auto asset =
        Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 6.0, .width = 640, .height = 360}));
    MutableComposition c;
    insertSource(c, *asset);
    fs::create_directories(dir.path() / "out");
    std::string out = (dir.path() / "out" / "cancelled.mov").string();
    auto run = runExport(c, out, true, nullptr, [](ExportSession& s) {
        // Waits for 5% so that a partial file can be under way. The status check ends the loop if
        // the export stops early, when progress might never get there.
        while (s.progress() < 0.05f && s.status() == ExportStatus::exporting)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        s.cancelExport();
    });
    EXPECT_EQ(run.session->status(), ExportStatus::cancelled);
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(leftovers(dir.path() / "out", {}).empty());
}

// A cancel that arrives as the movie appears is too late to stop anything: the export has
// published its movie and completes. Repeated, since the window between the two is short.
TEST(ExportSession, ACancelOnceTheMovieIsPublishedIsANoOp) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 0.5}));
    MutableComposition c;
    insertSource(c, *asset);
    for (int run = 0; run < 30; ++run) {
        const std::string out = dir.file("late" + std::to_string(run) + ".mov");
        auto exported = runExport(c, out, true, nullptr, [&out](ExportSession& s) {
            while (!fs::exists(out) && s.status() == ExportStatus::exporting)
                std::this_thread::yield();
            s.cancelExport();
        });
        ASSERT_TRUE(fs::exists(out)) << "run " << run;
        ASSERT_EQ(exported.session->status(), ExportStatus::completed) << "run " << run;
        EXPECT_FALSE(exported.session->error()) << "run " << run;
        EXPECT_EQ(exported.session->progress(), 1.0f) << "run " << run;
        EXPECT_EQ(exported.completions, 1) << "run " << run;
    }
}

TEST(ExportSession, DroppingASessionMidwayJoinsItsThreads) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 4.0}));
    MutableComposition c;
    insertSource(c, *asset);
    std::string out = dir.file("dropped.mov");
    {
        auto session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
        session->setOutputURL(out);
        session->exportAsynchronously([] {});
        // Dropped once the export is under way, before it is done.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Ends on first progress, on any end of the export, or after 30 s, so a stuck export can't
        // hang the test.
        while (session->progress() <= 0.0f && session->status() == ExportStatus::exporting &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // These two checks prove that the session is released midway. Without them a finished or
        // unstarted export would make the test meaningless.
        ASSERT_GT(session->progress(), 0.0f);
        ASSERT_EQ(session->status(), ExportStatus::exporting);
    }
    // The session's destructor has run by now, so its cleanup must be complete when it returns,
    // not some time later.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(leftovers(dir.path(), {"clip.mp4"}).empty());
}

TEST(ExportSession, ATruncatedSourceFailsWithoutAFile) {
    TempDir dir;
    // Index first, so the cut file still opens and fails only when its media runs out.
    std::string clip = dir.file("cut.mp4");
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                         "testsrc2=size=320x180:rate=30:duration=4 -f lavfi -i "
                         "sine=frequency=440:duration=4 -c:v libx264 -preset ultrafast -c:a aac "
                         "-movflags +faststart \"" +
                         clip + "\""),
              0);
    // Keeps the first 60% of the bytes: the whole index, but not all the samples it points to.
    fs::resize_file(clip, fs::file_size(clip) * 6 / 10);
    auto asset = Asset::assetWithURL(clip);
    // If the cut file didn't open, the failure below would come from loading and not from the
    // export.
    ASSERT_TRUE(asset->firstTrack(MediaType::video)) << testing::textOf(asset->error());
    MutableComposition c;
    insertSource(c, *asset);
    std::string out = dir.file("fromcut.mov");
    auto run = runExport(c, out);
    EXPECT_EQ(run.session->status(), ExportStatus::failed);
    EXPECT_NE(testing::textOf(run.session->error()), "");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(leftovers(dir.path(), {"cut.mp4"}).empty());
}

TEST(ExportSession, RefusesWhatCannotBeExported) {
    TempDir dir;
    MutableComposition empty;
    // An empty composition and an unknown preset are turned down at once, with no session to
    // start.
    EXPECT_FALSE(ExportSession::make(empty, kAVAssetExportPresetHighestQuality));
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 1.0}));
    MutableComposition c;
    insertSource(c, *asset);
    EXPECT_FALSE(ExportSession::make(c, "AVAssetExportPresetPassthrough"));

    // Sound alone is not a movie the editor saves.
    auto tone = Asset::assetWithURL(makeSound(dir, "tone", "0.5*sin(2*PI*440*t)", 1.0));
    MutableComposition soundOnly;
    insertSource(soundOnly, *tone);
    std::string out = dir.file("sound.mov");
    // Here the session is made and the refusal comes through the export's status, with an error
    // that names the missing video.
    auto run = runExport(soundOnly, out);
    EXPECT_EQ(run.session->status(), ExportStatus::failed);
    EXPECT_NE(testing::textOf(run.session->error()).find("video"), std::string::npos)
        << testing::textOf(run.session->error());
    EXPECT_FALSE(fs::exists(out));
}

// The completion of an export cancelled before it began runs on a thread of the session's own,
// which the session's end waits for: nothing of it runs on after the session is gone.
TEST(ExportSession, TheCompletionOfAnExportThatNeverBeganEndsWithTheSession) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 1.0}));
    MutableComposition c;
    insertSource(c, *asset);
    auto session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
    ASSERT_TRUE(session);
    session->setOutputURL(dir.file("never.mov"));
    session->cancelExport();
    // Shared with the completion, so the flag stays valid on whichever thread runs it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    session->exportAsynchronously([done] {
        // The pause lets the release below come first. A session that did not wait for its thread
        // would then leave the flag false.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done->store(true);
    });
    session.reset();
    EXPECT_TRUE(done->load());
    EXPECT_FALSE(fs::exists(dir.file("never.mov")));
}

// The completion may drop the last reference to its session, on the session's own thread: the
// session then ends there without waiting for itself, and what the export wrote stays written.
TEST(ExportSession, ACompletionMayReleaseItsSession) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 1.0}));
    MutableComposition c;
    insertSource(c, *asset);
    struct Case {
        const char* name;
        bool cancelFirst;  // never begins: the completion runs on a thread of its own
    } cases[] = {{"finished export", false}, {"export that never began", true}};
    for (const Case& k : cases) {
        const std::string out = dir.file(std::string(k.cancelFirst ? "never" : "done") + ".mov");
        auto session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
        ASSERT_TRUE(session);
        session->setOutputURL(out);
        if (k.cancelFirst)
            session->cancelExport();
        // The completion's reference is the last once the test has let go of its own.
        auto holder = std::make_shared<std::shared_ptr<ExportSession>>(session);
        // Holds the completion back until the test has dropped its own reference. Otherwise a
        // quick export could finish first, and the last release would happen on the test's thread,
        // which is not the case wanted here.
        std::promise<void> letGo;
        std::shared_future<void> released = letGo.get_future().share();
        auto status = std::make_shared<std::promise<ExportStatus>>();
        auto ended = status->get_future();
        // Observes the session without keeping it alive.
        std::weak_ptr<ExportSession> watch = session;
        session->exportAsynchronously([holder, status, released] {
            released.wait();
            // Must be read before the reset, after which the session may no longer exist.
            const ExportStatus last = (*holder)->status();
            holder->reset();  // the last reference
            // Set last, so that a ready future means the release has already returned and the
            // expiry check below can't come too early.
            status->set_value(last);
        });
        session.reset();
        letGo.set_value();
        // Fatal on timeout, because the later get() would otherwise wait forever.
        ASSERT_EQ(ended.wait_for(std::chrono::seconds(120)), std::future_status::ready) << k.name;
        EXPECT_TRUE(watch.expired()) << k.name;
        EXPECT_EQ(ended.get(), k.cancelFirst ? ExportStatus::cancelled : ExportStatus::completed)
            << k.name;
        // A finished movie outlives its session, while the export that never began writes nothing.
        EXPECT_EQ(fs::exists(out), !k.cancelFirst) << k.name;
    }
    EXPECT_TRUE(leftovers(dir.path(), {"clip.mp4", "done.mov"}).empty());
}

}  // namespace
}  // namespace vantro
