#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/EditingSession.h"
#include "Engine/ExportFolder.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/SegmentManager.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "EngineTestSupport.h"
#include "Media/Player.h"
#include "support/ConsoleCapture.h"
#include "support/MediaErrorText.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {
namespace fs = std::filesystem;

// A library folder for the test: add-only access granted, movies copied in.
class TemporaryLibrary final : public PhotoLibrary, public SettingsOpener {
  public:
    explicit TemporaryLibrary(fs::path folder) : folder_(std::move(folder)) {}
    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return PhotoLibraryAuthorizationStatus::authorized;
    }
    // The handler runs inside the call, so a caller gets its answer before the request returns.
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        handler(PhotoLibraryAuthorizationStatus::authorized);
    }
    // The copy is finished before this returns, and only the completion comes from another thread.
    // That thread is detached, so it takes the completion and the error by value. An existing file
    // of the same name is not overwritten; it makes the copy fail, which is reported with the
    // error's message.
    void addVideo(const std::string& url, AddCompletion completion) override {
        std::error_code ec;
        fs::copy_file(url, folder_ / fs::path(url).filename(), ec);
        std::thread([completion, ec] { completion(!ec, ec ? ec.message() : ""); }).detach();
    }
    void openSettings() override {}

  private:
    fs::path folder_;
};

// Runs the manual main queue until `done` or a time limit.
template <class Done>
bool runUntil(ManualMainQueue& queue, Done done, double seconds) {
    // The steady clock is used because it does not jump when the system time is set. The condition
    // is tested before the limit, so one that already holds succeeds even with no time left.
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // Sleeps only when nothing was pending: tasks that post further tasks run on without a
        // delay, and waiting for another thread does not keep a core busy.
        if (queue.runPending() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits, with a generous bound, until an export has a file in FOLDER.
bool exportWrites(const std::string& folder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (!(fs::exists(folder, ec) && !fs::is_empty(folder, ec))) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(EditingSession, LoadStrokeEffectUndoAndSaveWithTheRealMediaLayer) {
    testing::ScopedManualQueue queue;
    testing::TempDir dir;
    testing::ScopedEnv exports("VANTRO_EXPORT_DIR", dir.file("exports"));
    fs::create_directories(dir.path() / "library");
    auto library = std::make_shared<TemporaryLibrary>(dir.path() / "library");
    auto media = std::make_shared<MediaManagerImpl>(library, library);
    testing::ClipOptions clip;
    clip.seconds = 2.0;
    std::string path = testing::makeClip(dir, "clip", clip);

    EditingSession session(EditingSession::Options{{}, media, nullptr});
    auto& hub = *session.redactorMediator;
    auto asset = Asset::assetWithURL(path);
    ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
    hub.videoAsset = asset;
    ASSERT_EQ(session.segmentManager->segmentCount(), 20);
    ASSERT_NE(session.playersManager->videoPlayer().value(), nullptr);
    // The timeline's colour hand-over, as the strip does it.
    auto handColors = [&](ToolType tool) {
        std::vector<Color> colors(10, Color::clear());
        if (tool == ToolType::speed) {
            session.undoManager->speedStatePlayer()->setTimeLineSegmentColors(colors);
            session.undoManager->speedStatePlayer()->tryToCreateState();
        } else {
            session.undoManager->effectStatePlayer()->setTimeLineSegmentColors(colors);
            session.undoManager->effectStatePlayer()->tryToCreateState();
        }
    };
    handColors(ToolType::speed);
    handColors(ToolType::effect);

    // Two speed strokes (the second undone), one effect stroke.
    auto& players = *session.playersManager;
    players.seek(0.0);
    hub.startSpeedApplying = 0.5;
    players.playerProgress() = 0.45;
    hub.endSpeedApplying = 0.5;
    handColors(ToolType::speed);
    players.seek(0.5);
    hub.startSpeedApplying = 2.0;
    players.playerProgress() = 0.95;
    hub.endSpeedApplying = 2.0;
    handColors(ToolType::speed);
    EffectFactory effects(asset->displaySize().width, asset->displaySize().height);
    players.seek(0.2);
    hub.effectApplying = effects.effectFor(Effect::rainbow);
    players.playerProgress() = 0.6;
    hub.effectApplying = nullptr;
    handColors(ToolType::effect);
    session.undoManager->undoSpeed();
    EXPECT_TRUE(hub.isSpeedUndoEnabled.value());
    EXPECT_TRUE(hub.isEffectUndoEnabled.value());
    EXPECT_EQ((*session.segmentManager->segments())[12].effect, effects.effectFor(Effect::rainbow));

    hub.isSaved = false;
    ASSERT_TRUE(runUntil(
        *queue, [&] { return hub.isSaved.value() == true || hub.saveFailed.value(); }, 120));
    ASSERT_EQ(hub.isSaved.value(), true) << hub.saveFailed.value().value_or("");
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(dir.path() / "library"))
        saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    // Slices 0...9 at half speed: 10 × 0.2 s + 10 × 0.1 s.
    double seconds = std::stod(testing::probe(saved[0].string(), "format=duration"));
    EXPECT_NEAR(seconds, 3.0, 0.1);
    EXPECT_EQ(testing::probe(saved[0].string(), "stream=codec_name", "v:0"), "h264");
    EXPECT_EQ(hub.savingProgress.value(), 1.0);
    // A stop after the export completed hands its movie back to whoever stops it.
    // The export went as soon as the library had its copy; a stop after that still names it.
    const std::string movie = session.videoCompositor->stopExport();
    EXPECT_FALSE(movie.empty());
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(fs::is_empty(dir.file("exports")));
    session.playersManager->videoPlayer().value()->pause();
}

TEST(ExportFolder, RemovesOnlyOurOldFiles) {
    testing::TempDir dir;
    testing::ScopedEnv exports("VANTRO_EXPORT_DIR", dir.file("exports"));
    std::string old = ExportFolder::newFileURL("mov");
    std::string fresh = ExportFolder::newFileURL("mov");
    std::string other = dir.file("exports/notes.mov");
    for (const auto& p : {old, fresh, other})
        testing::makeTextFile(dir, fs::relative(p, dir.path()).string(), 10);
    auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(25);
    fs::last_write_time(old, dayAgo);
    fs::last_write_time(other, dayAgo);
    EXPECT_EQ(ExportFolder::removeOlderThan(std::chrono::hours(24)), 1);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(fs::path(fresh).extension(), ".mov");
    EXPECT_EQ(fs::path(fresh).stem().string().size(), 36u);
}

// At start, exports and unfinished exports of earlier runs go when no other Vantro holds the
// folder; while one does, only those a day old.
TEST(ExportFolder, RemovesAbandonedExportsUnlessAnotherVantroHoldsTheFolder) {
    for (bool anotherRuns : {false, true}) {
        testing::TempDir dir;
        testing::ScopedEnv exports("VANTRO_EXPORT_DIR", dir.file("exports"));
        const std::string folder = ExportFolder::path();
        const std::string finished = ExportFolder::newFileURL("mov");
        const std::string uuid = fs::path(ExportFolder::newFileURL("mov")).stem().string();
        const std::string unfinished = folder + "/." + uuid + ".partial-0123456789ab.mov";
        const std::string old = ExportFolder::newFileURL("mov");
        const std::string other = folder + "/notes.mov";
        for (const auto& p : {finished, unfinished, old, other})
            testing::makeTextFile(dir, fs::relative(p, dir.path()).string(), 10);
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(25));
        const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (anotherRuns) {
            ASSERT_EQ(::flock(held, LOCK_SH), 0);
        }
        EXPECT_EQ(ExportFolder::removeAbandoned(), anotherRuns ? 1 : 3) << anotherRuns;
        EXPECT_FALSE(fs::exists(old));
        EXPECT_EQ(fs::exists(finished), anotherRuns);
        EXPECT_EQ(fs::exists(unfinished), anotherRuns);
        EXPECT_TRUE(fs::exists(other));
        // This process holds the folder now: another start would keep its files.
        EXPECT_NE(::flock(held, LOCK_EX | LOCK_NB), 0);
        ::close(held);
    }
}

// A session that ends while its export runs: the export is cancelled and its threads and
// completion have finished before the session is gone, with no file left in the export folder.
TEST(EditingSession, EndingMidExportWaitsForTheExportAndLeavesNoFile) {
    testing::ScopedManualQueue queue;
    testing::TempDir dir;
    setenv("VANTRO_EXPORT_DIR", dir.file("exports").c_str(), 1);
    fs::create_directories(dir.path() / "library");
    auto library = std::make_shared<TemporaryLibrary>(dir.path() / "library");
    auto media = std::make_shared<MediaManagerImpl>(library, library);
    testing::ClipOptions clip;
    clip.seconds = 6.0;
    clip.width = 640;
    clip.height = 360;
    std::string path = testing::makeClip(dir, "clip", clip);
    auto completions = std::make_shared<std::atomic<int>>(0);
    auto reason = std::make_shared<std::string>();
    {
        EditingSession session(EditingSession::Options{{}, media, nullptr});
        session.redactorMediator->videoAsset = Asset::assetWithURL(path);
        testing::ConsoleCapture console;
        session.videoCompositor->export_([completions](const std::string&) { ++*completions; },
                                         [completions, reason](const std::string& why) {
                                             *reason = why;
                                             ++*completions;
                                         });
        // Stopped as soon as it writes: six seconds of movie are far from done by then.
        ASSERT_TRUE(exportWrites(dir.file("exports")));
        // Cancelled midway: no movie of its own to hand back.
        EXPECT_TRUE(session.videoCompositor->stopExport().empty());
        EXPECT_EQ(completions->load(), 1);  // it ran before the stop returned
        // A cancel is told as one, not as a failure with an empty reason.
        EXPECT_EQ(*reason, "The save was cancelled.");
        EXPECT_TRUE(console.contains("Export cancelled"));
        EXPECT_FALSE(console.contains("Export failed"));
        EXPECT_TRUE(fs::is_empty(dir.file("exports")));
        EXPECT_TRUE(session.videoCompositor->stopExport().empty());
        // A second export, left running for the session's end.
        session.videoCompositor->export_([completions](const std::string&) { ++*completions; },
                                         [completions](const std::string&) { ++*completions; });
        ASSERT_TRUE(exportWrites(dir.file("exports")));
    }
    EXPECT_EQ(completions->load(), 2);
    EXPECT_TRUE(fs::is_empty(dir.file("exports")));
    queue->runPending();  // what the completions posted finds no session
}

// A stop in the background cancels at once and ends the export on a thread of its own, which
// tells, after the export's own completion has run, that nothing was written.
TEST(EditingSession, AStopInTheBackgroundEndsTheExportOffTheCallersThread) {
    testing::ScopedManualQueue queue;
    testing::TempDir dir;
    testing::ScopedEnv exports("VANTRO_EXPORT_DIR", dir.file("exports"));
    testing::ClipOptions clip;
    clip.seconds = 6.0;
    clip.width = 640;
    clip.height = 360;
    const std::string path = testing::makeClip(dir, "clip", clip);
    EditingSession session(EditingSession::Options{{}, nullptr, nullptr});
    session.redactorMediator->videoAsset = Asset::assetWithURL(path);
    auto completions = std::make_shared<std::atomic<int>>(0);
    session.videoCompositor->export_([completions](const std::string&) { ++*completions; },
                                     [completions](const std::string&) { ++*completions; });
    ASSERT_TRUE(exportWrites(dir.file("exports")));
    struct Told {
        std::mutex mutex;
        std::optional<std::string> written;
        std::thread::id thread;
        int completionsBefore = -1;
    };
    auto told = std::make_shared<Told>();
    session.videoCompositor->stopExportInBackground([told, completions](const std::string& w) {
        std::lock_guard lock(told->mutex);
        told->written = w;
        told->thread = std::this_thread::get_id();
        told->completionsBefore = completions->load();
    });
    const auto tellsBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        {
            std::lock_guard lock(told->mutex);
            if (told->written)
                break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), tellsBy) << "the stop never told its end";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(told->mutex);
    EXPECT_EQ(*told->written, "");  // cancelled midway: no movie of its own
    EXPECT_NE(told->thread, std::this_thread::get_id());
    EXPECT_EQ(told->completionsBefore, 1);
    // With no export running, the answer comes at once.
    std::optional<std::string> idle;
    session.videoCompositor->stopExportInBackground([&](const std::string& w) { idle = w; });
    EXPECT_EQ(idle, "");
}

// Cancelling a save midway (what the save screen's Cancel does: back to editing) stops the export,
// leaves nothing in the export folder or the library, and keeps every stroke.
TEST(EditingSession, ACancelledSaveLeavesNothingAndKeepsTheStrokes) {
    testing::ScopedManualQueue queue;
    testing::TempDir dir;
    testing::ScopedEnv exports("VANTRO_EXPORT_DIR", dir.file("exports"));
    fs::create_directories(dir.path() / "library");
    auto library = std::make_shared<TemporaryLibrary>(dir.path() / "library");
    auto media = std::make_shared<MediaManagerImpl>(library, library);
    testing::ClipOptions clip;
    clip.seconds = 6.0;
    clip.width = 640;
    clip.height = 360;
    std::string path = testing::makeClip(dir, "clip", clip);

    EditingSession session(EditingSession::Options{{}, media, nullptr});
    auto& hub = *session.redactorMediator;
    hub.videoAsset = Asset::assetWithURL(path);
    auto& players = *session.playersManager;
    players.seek(0.2);
    hub.startSpeedApplying = 0.5;
    players.playerProgress() = 0.6;
    hub.endSpeedApplying = 0.5;
    const auto speeds = [&] {
        std::vector<double> v;
        for (const auto& slice : session.segmentManager->segments()->slices())
            v.push_back(slice.speed);
        return v;
    };
    const auto before = speeds();
    ASSERT_EQ(before[20], 0.5);  // 2.0 s of 6, inside the stroke
    session.videoCompositor->setExportOptions(
        {.frameRate = 60, .container = exportContainerOfExtension("mp4")});

    hub.isSaved = false;
    // The main queue is left alone until the cancel: the export may run on or even finish, but
    // its movie cannot reach the library first.
    std::vector<std::string> writing;
    for (int i = 0; i < 6000 && writing.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const auto& e : fs::directory_iterator(dir.path() / "exports"))
            writing.push_back(e.path().extension().string());
    }
    EXPECT_EQ(writing, std::vector<std::string>{".mp4"}) << "the export's own file, as .mp4";
    ASSERT_EQ(hub.isSaved.value(), false);
    hub.isSaved = std::nullopt;
    queue->runPending();
    // The export's threads end off the main thread; what it wrote goes once they have.
    EXPECT_TRUE(runUntil(
        *queue, [&] { return fs::is_empty(dir.path() / "exports"); }, 60));

    for (const auto& e : fs::directory_iterator(dir.path() / "exports"))
        ADD_FAILURE() << "left in the export folder: " << e.path();
    for (const auto& e : fs::directory_iterator(dir.path() / "library"))
        ADD_FAILURE() << "left in the library: " << e.path();
    EXPECT_EQ(hub.isSaved.value(), std::nullopt);
    EXPECT_FALSE(hub.saveFailed.value());
    EXPECT_EQ(hub.savingProgress.value(), 0.0);
    EXPECT_EQ(speeds(), before);
    // Saving again works, with the strokes.
    hub.isSaved = false;
    ASSERT_TRUE(runUntil(
        *queue, [&] { return hub.isSaved.value() == true || hub.saveFailed.value(); }, 120));
    ASSERT_EQ(hub.isSaved.value(), true) << hub.saveFailed.value().value_or("");
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(dir.path() / "library"))
        saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].extension(), ".mp4");
    EXPECT_EQ(testing::probe(saved[0].string(), "stream=avg_frame_rate", "v:0"), "60/1");
    players.videoPlayer().value()->pause();
}

}  // namespace
}  // namespace vantro
