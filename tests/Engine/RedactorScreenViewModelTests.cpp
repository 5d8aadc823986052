#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "Core/Console.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/MediaManager.h"
#include "Engine/PlayersManagerImpl.h"
#include "Engine/RedactorScreenViewModelImpl.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositorImpl.h"
#include "EngineFakes.h"
#include "EngineTestSupport.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

// Writes down the hub traffic a view would see, and answers colour requests as the timeline.
class HubLog {
  public:
    // Has to be built after the view model has subscribed. What the view model sets while it
    // handles a value is then logged before that value itself, which is why startSpeedApplying
    // ends its own sequence.
    explicit HubLog(EditingSession& s) : session_(s) {
        auto& hub = *s.redactorMediator;
        hub.isPlaying.bind(life_, true, {kNew}, [this](bool v, auto) {
            add(std::string("isPlaying=") + (v ? "true" : "false"));
        });
        hub.startColorTimeLine.bind(life_, true, {kNew}, [this](std::optional<double> v, auto) {
            std::ostringstream out;
            out << "startColorTimeLine=" << v.value_or(-1);
            add(out.str());
        });
        hub.needUpdatePlayerItem.bind(life_, true, {kNew},
                                      [this](const auto&, auto) { add("needUpdatePlayerItem"); });
        hub.startSpeedApplying.bind(life_, true, {kNew}, [this](std::optional<double> v, auto) {
            add(v ? "startSpeedApplying" : "startSpeedApplying=none");
        });
        hub.isNeedToSaveColors.bind(life_, true, {kNew},
                                    [this](std::optional<ToolType> tool, auto) {
                                        add(tool == ToolType::speed ? "isNeedToSaveColors=speed"
                                                                    : "isNeedToSaveColors=effect");
                                        // Answered inside the callback, so tryToCreateState has
                                        // run by the time the assignment that asked for the
                                        // colours returns.
                                        handColors(tool);
                                    });
        hub.isSaved.bind(life_, true, {kNew}, [this](std::optional<bool> v, auto) {
            add(!v ? "isSaved=none" : (*v ? "isSaved=true" : "isSaved=false"));
        });
        hub.currentTabItem.bind(life_, true, {kNew}, [this](ToolType, auto) { add("tab"); });
        // A new video feeds both histories, which gives undo a state to return to; removing the
        // video feeds neither. No line is added, so loading shows in the log as the item alone.
        hub.videoAsset.bind(life_, true, {kNew}, [this](const auto& a, auto) {
            if (a)
                handColors(std::nullopt);
        });
    }
    // Speed leaves out the effect history and effect leaves out the speed history. An empty tool
    // feeds both, since an empty optional compares unequal to either value. The colours are set
    // before tryToCreateState is called; ten equal ones do, as no test here looks at them.
    void handColors(std::optional<ToolType> tool) {
        auto& undo = *session_.undoManager;
        std::vector<Color> colors(10, Color::fromRGB255(10, 132, 255, 0.5f));
        if (tool != ToolType::effect) {
            undo.speedStatePlayer()->setTimeLineSegmentColors(colors);
            undo.speedStatePlayer()->tryToCreateState();
        }
        if (tool != ToolType::speed) {
            undo.effectStatePlayer()->setTimeLineSegmentColors(colors);
            undo.effectStatePlayer()->tryToCreateState();
        }
    }
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Empties the log, so each call returns just the lines added since the one before.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;

  private:
    EditingSession& session_;
    Lifetime life_;
};

// The log comes after the session because it binds to the session's hub, which also puts its
// callbacks behind the view model's. Call load() before a stroke, as without a video nothing is
// published.
struct Fixture {
    testing::ScopedManualQueue queue;
    testing::FakePlayerFactory players;
    EditingSession session{EditingSession::Options{players.function(), nullptr, nullptr}};
    HubLog log{session};
    std::shared_ptr<Asset> asset = testing::makeFakeAsset(10.0);

    RedactorMediator& hub() { return *session.redactorMediator; }
    double progress() { return session.playersManager->playerProgress().value(); }
    std::vector<double> speeds() {
        std::vector<double> out;
        for (const auto& s : session.segmentManager->segments()->slices())
            out.push_back(s.speed);
        return out;
    }
    void load() {
        hub().videoAsset = asset;
        log.take();
    }
};

TEST(RedactorScreenViewModel, LoadingAVideoPublishesOneItemAndDoesNotPlay) {
    Fixture f;
    // Moved off 0 first, so the 0 expected below shows a reset and not the initial value.
    f.session.playersManager->playerProgress() = 0.7;
    f.hub().videoAsset = f.asset;
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"needUpdatePlayerItem"}));
    EXPECT_EQ(f.players.made->size(), 1u);
    EXPECT_EQ(f.progress(), 0.0);
    EXPECT_FALSE(f.players.last().playing);
    EXPECT_FALSE(f.hub().isSpeedUndoEnabled.value());
}

TEST(RedactorScreenViewModel, RemovingTheVideoStopsAndResets) {
    Fixture f;
    f.load();
    f.hub().isPlaying = true;
    f.hub().currentTabItem = ToolType::music;
    f.log.take();
    f.hub().videoAsset = nullptr;
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"isPlaying=false", "isSaved=none", "tab"}));
    EXPECT_EQ(f.hub().currentTabItem.value(), ToolType::speed);
}

TEST(RedactorScreenViewModel, SpeedStrokeRunsItsSequence) {
    Fixture f;
    f.load();
    f.session.playersManager->seek(0.4);
    // From slice 40 on the preview runs at half speed: slices 0 to 39 take 4.0 s and slice 40
    // lasts 0.2 s, hence the seek to 4.2 s.
    f.hub().startSpeedApplying = 0.5;
    // The view model runs before this log, which subscribed as a view would.
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"isPlaying=false", "startColorTimeLine=0.4",
                                                      "needUpdatePlayerItem", "isPlaying=true",
                                                      "startSpeedApplying"}));
    auto& preview = f.players.last();
    EXPECT_TRUE(preview.playing);
    EXPECT_NEAR(preview.seeks.back().time.seconds(), 4.2, 1e-9);  // the end of slow slice 40
    // Looping is off while the stroke is held; otherwise the end of the item would send playback
    // back to 0, before the point where the stroke began.
    EXPECT_FALSE(f.session.playersManager->isVideoLooped());
    // Playback reaches slice 60: 4.0 s plus 20 slices of 0.2 s, and a quarter of the next.
    preview.fireTime(8.05);
    EXPECT_NEAR(f.progress(), 0.6025, 1e-9);
    f.hub().endSpeedApplying = 0.5;
    // The new item goes out before the colours are asked for. The log's answer to that last line
    // creates the undo state, which enables undo further down.
    EXPECT_EQ(f.log.take(),
              (std::vector<std::string>{"isPlaying=false", "needUpdatePlayerItem",
                                        "startSpeedApplying=none", "isNeedToSaveColors=speed"}));
    std::vector<double> want(100, 1.0);
    // Slice 60 is only a quarter played, yet it counts: the slices touched at both ends belong to
    // the stroke.
    for (int i = 40; i <= 60; ++i)
        want[static_cast<size_t>(i)] = 0.5;
    EXPECT_EQ(f.speeds(), want);
    EXPECT_TRUE(f.session.playersManager->isVideoLooped());
    // Time reports are ignored from here on, so the new player cannot move the slider away from
    // 0.6025, the position kept in the undo state.
    EXPECT_FALSE(f.session.playersManager->isNeedPlayBack());
    EXPECT_FALSE(f.players.last().playing);
    EXPECT_TRUE(f.hub().isSpeedUndoEnabled.value());
    EXPECT_NEAR(f.session.undoManager->speedStates().back()->sliderRelativePosition, 0.6025, 1e-9);
}

TEST(RedactorScreenViewModel, UndoAfterOneSpeedStrokeReturnsToTheStart) {
    Fixture f;
    f.load();
    f.session.playersManager->seek(0.4);
    f.hub().startSpeedApplying = 0.5;
    f.players.last().fireTime(8.05);
    f.hub().endSpeedApplying = 0.5;
    size_t playersBefore = f.players.made->size();
    f.session.undoManager->undoSpeed();
    EXPECT_EQ(f.speeds(), std::vector<double>(100, 1.0));
    // Undo returns to the state made at loading, with the slider at 0, and not to the 0.4 where
    // the stroke began.
    EXPECT_EQ(f.progress(), 0.0);
    EXPECT_EQ(f.players.made->size(), playersBefore + 1);
    EXPECT_FALSE(f.players.last().playing);
    EXPECT_EQ(f.players.last().seeks.back().time.seconds(), 0.0);
    EXPECT_FALSE(f.hub().isSpeedUndoEnabled.value());
    EXPECT_TRUE(f.session.playersManager->isNeedPlayBack());
}

TEST(RedactorScreenViewModel, EffectStrokeFiltersWhileHeldAndPaintsThePlayedSlices) {
    Fixture f;
    f.load();
    auto effect = std::make_shared<testing::CountingEffect>();
    f.session.playersManager->seek(0.2);
    f.hub().effectApplying = effect;
    EXPECT_TRUE(f.session.segmentManager->isFilteringNow());
    EXPECT_TRUE(f.players.last().playing);
    // Fetched once and used again after the release. The handler has to read the present state, as
    // one tied to the stroke would go on filtering.
    auto handler = f.session.videoCompositor->videoComposition()->handler();
    handler({Image::empty(), MediaTime::make(6000, 600)});  // a frame far outside the stroke
    EXPECT_EQ(effect->calls.load(), 1);
    // At normal speed 3.05 s is halfway through slice 30, so the stroke covers slices 20 to 30,
    // both included.
    f.players.last().fireTime(3.05);
    f.hub().effectApplying = nullptr;
    EXPECT_FALSE(f.session.segmentManager->isFilteringNow());
    auto slices = f.session.segmentManager->segments();
    EXPECT_NE((*slices)[19].effect, effect);
    EXPECT_EQ((*slices)[20].effect, effect);
    EXPECT_EQ((*slices)[30].effect, effect);
    EXPECT_NE((*slices)[31].effect, effect);
    EXPECT_TRUE(f.hub().isEffectUndoEnabled.value());
    EXPECT_FALSE(f.hub().isSpeedUndoEnabled.value());
    handler({Image::empty(), MediaTime::make(6000, 600)});
    EXPECT_EQ(effect->calls.load(), 1);  // slice 100 of 10 s is not painted
}

TEST(RedactorScreenViewModel, EffectUndoKeepsTheSpeeds) {
    Fixture f;
    f.load();
    // The speed stroke comes before the effect, so undoing the effect must not bring back the
    // speeds that were there at loading.
    f.hub().startSpeedApplying = 2.0;
    f.hub().endSpeedApplying = 2.0;  // at 0: the whole video
    auto effect = std::make_shared<testing::CountingEffect>();
    f.hub().effectApplying = effect;
    f.hub().effectApplying = nullptr;
    ASSERT_TRUE(f.hub().isEffectUndoEnabled.value());
    f.session.undoManager->undoEffect();
    EXPECT_EQ(f.speeds(), std::vector<double>(100, 2.0));
    for (const auto& s : f.session.segmentManager->segments()->slices())
        EXPECT_NE(s.effect, effect);
}

TEST(RedactorScreenViewModel, MusicRestartsThePreviewAndDroppingItPauses) {
    Fixture f;
    f.load();
    f.session.viewModel->setMusic(std::string("/nonexistent/song.mp3"));
    EXPECT_EQ(f.session.videoCompositor->musicURL(), "/nonexistent/song.mp3");
    // The item comes before isPlaying, so the command to play reaches the player built for the new
    // music.
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"needUpdatePlayerItem", "isPlaying=true"}));
    EXPECT_TRUE(f.players.last().playing);
    EXPECT_EQ(f.players.last().seeks.back().time.seconds(), 0.0);
    f.session.viewModel->setMusic(std::nullopt);
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"needUpdatePlayerItem", "isPlaying=false"}));
    EXPECT_FALSE(f.players.last().playing);
}

// A second of sine tone: a music file for the tests that open one.
std::string makeSong(const testing::TempDir& dir) {
    const std::string path = dir.file("song.m4a");
    EXPECT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "sine=frequency=330:sample_rate=44100:duration=1 -c:a aac \"" +
                                  path + "\""),
              0);
    return path;
}

// Waits (bounded) for a worker's answer to reach the manual main queue, without running it.
bool answerArrives(testing::ScopedManualQueue& queue) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (queue->pendingCount() == 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

size_t musicTracks(EditingSession& session) {
    // The fake video brings one sound and one picture track; music adds a sound track.
    return session.videoCompositor->mixComposition().tracks().size() - 2;
}

TEST(RedactorScreenViewModel, ChosenMusicIsOpenedOffTheMainThreadAndPlaysWhenItAnswers) {
    testing::TempDir dir;
    const std::string song = makeSong(dir);
    Fixture f;
    f.load();
    f.session.viewModel->chooseMusic(song);
    // The choice is the session's at once; the preview waits for the opened file.
    EXPECT_EQ(f.session.videoCompositor->musicURL(), song);
    EXPECT_TRUE(f.log.take().empty());
    ASSERT_TRUE(answerArrives(f.queue));
    f.queue->runPending();
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"needUpdatePlayerItem", "isPlaying=true"}));
    EXPECT_EQ(musicTracks(f.session), 1u);
    EXPECT_TRUE(f.players.last().playing);
}

TEST(RedactorScreenViewModel, AChoiceMadeWhileTheMusicOpensWins) {
    testing::TempDir dir;
    const std::string song = makeSong(dir);
    Fixture f;
    f.load();
    f.session.viewModel->chooseMusic(song);
    ASSERT_TRUE(answerArrives(f.queue));
    f.session.viewModel->chooseMusic(std::nullopt);
    EXPECT_EQ(f.log.take(), (std::vector<std::string>{"needUpdatePlayerItem", "isPlaying=false"}));
    f.queue->runPending();  // the late answer for the song
    EXPECT_TRUE(f.log.take().empty());
    EXPECT_FALSE(f.session.videoCompositor->musicURL());
    EXPECT_EQ(musicTracks(f.session), 0u);
}

TEST(RedactorScreenViewModel, WithoutAVideoNothingIsPublished) {
    Fixture f;
    f.hub().startSpeedApplying = 0.5;
    f.hub().endSpeedApplying = 0.5;
    f.session.viewModel->setMusic(std::string("/x.mp3"));
    EXPECT_TRUE(f.players.made->empty());
    EXPECT_EQ(f.hub().needUpdatePlayerItem.value(), nullptr);
}

// A composition builder whose export the test finishes, and a library bridge it answers.
class FakeCompositor final : public VideoCompositor {
  public:
    const std::optional<std::string>& musicURL() const override { return music_; }
    void setMusicURL(std::optional<std::string> url) override { music_ = url; }
    void useMusicAsset(const std::string&, std::shared_ptr<Asset>) override {}
    float videoVolume() const override { return 1; }
    float musicVolume() const override { return 1; }
    void setVideoVolume(float) override {}
    void setMusicVolume(float) override {}
    FrameSmoothing frameSmoothing() const override { return FrameSmoothing::off; }
    void setFrameSmoothing(FrameSmoothing) override {}
    std::shared_ptr<PlayerItem> makePlayerItem(const std::shared_ptr<Asset>&) override {
        return PlayerItem::make(composition_);
    }
    void updateAudioMix() override {}
    const ExportOptions& exportOptions() const override { return options_; }
    void setExportOptions(const ExportOptions& options) override { options_ = options; }
    void export_(ExportCompletion completion, ExportFailure failure) override {
        ++exports;
        this->completion = completion;
        this->failure = failure;
    }
    std::string stopExport() override { return {}; }
    void stopExportInBackground(StopCompletion stopped) override {
        if (stopped)
            stopped({});
    }
    const MutableComposition& mixComposition() const override { return composition_; }
    const AudioMix& audioMix() const override { return mix_; }
    std::shared_ptr<const VideoComposition> videoComposition() const override { return nullptr; }
    std::shared_ptr<PlayerItem> currentPlayerItem() const override { return nullptr; }

    int exports = 0;
    ExportCompletion completion;
    ExportFailure failure;

  private:
    std::optional<std::string> music_;
    ExportOptions options_;
    MutableComposition composition_;
    AudioMix mix_;
};

class FakeMediaManager final : public MediaManager {
  public:
    void saveVideo(const std::string& url, Completion completion, Refused refused) override {
        saved.push_back(url);
        if (!authorized) {
            ++settingsOpened;
            refused();
            return;
        }
        completion(succeeds,
                   succeeds ? "" : "The library folder /videos cannot be made: Not a directory");
    }
    void openSettings() override { ++settingsOpened; }
    PhotoLibraryAuthorizationStatus authorizationStatus() const override {
        return authorized ? PhotoLibraryAuthorizationStatus::authorized
                          : PhotoLibraryAuthorizationStatus::denied;
    }
    void requestAuthorization(PhotoLibrary::AuthorizationHandler) override {}
    bool authorized = true;
    bool succeeds = true;
    int settingsOpened = 0;
    std::vector<std::string> saved;
};

class CountingReview final : public AppStoreReview {
  public:
    void requestReview() override { ++requests; }
    int requests = 0;
};

struct SaveFixture {
    testing::ScopedManualQueue queue;
    testing::FakePlayerFactory players;
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<UndoManager> undo = UndoManager::make(hub);
    std::shared_ptr<FakeMediaManager> media = std::make_shared<FakeMediaManager>();
    std::shared_ptr<SegmentManagerImpl> segments = SegmentManagerImpl::make(hub, undo);
    std::shared_ptr<PlayersManagerImpl> playersManager =
        PlayersManagerImpl::make(hub, segments, players.function());
    std::shared_ptr<FakeCompositor> compositor = std::make_shared<FakeCompositor>();
    std::shared_ptr<CountingReview> review = std::make_shared<CountingReview>();
    std::shared_ptr<RedactorScreenViewModelImpl> model = RedactorScreenViewModelImpl::make(
        nullptr, hub, undo, playersManager, compositor, segments, media, review);
    std::vector<std::string> console;

    // The order matters: the sink is in place to catch console lines, the asset leads to an item
    // and so to a player, and isSaved = false then starts the save. The progress is put at 0.5 so
    // that a later 0 shows a reset.
    SaveFixture() {
        setConsoleSink([this](std::string_view line) { console.emplace_back(line); });
        hub->videoAsset = testing::makeFakeAsset(2.0);
        hub->savingProgress = 0.5;
        hub->isSaved = false;
    }
    // The sink captures this, so it has to be replaced before the fixture goes away.
    ~SaveFixture() { setConsoleSink({}); }
};

TEST(RedactorScreenViewModel, ASuccessfulSaveEndsSavedAndAsksForAReview) {
    SaveFixture f;
    EXPECT_EQ(f.compositor->exports, 1);
    EXPECT_TRUE(f.players.last().playing);  // the preview plays on the save screen
    f.compositor->completion("/tmp/x.mov");
    EXPECT_TRUE(f.media->saved.empty());  // only on the main queue
    // The export's answer is only posted; running the queue does the library write, which the fake
    // answers within the call, so isSaved is true right after.
    f.queue->runPending();
    EXPECT_EQ(f.media->saved, std::vector<std::string>{"/tmp/x.mov"});
    EXPECT_EQ(f.hub->isSaved.value(), true);
    EXPECT_EQ(f.review->requests, 1);
    EXPECT_NE(std::find(f.console.begin(), f.console.end(), "Video saved: true"), f.console.end());
    f.hub->isSaved = std::nullopt;
    EXPECT_EQ(f.hub->savingProgress.value(), 0.0);
    EXPECT_EQ(f.compositor->exports, 1);
}

struct FailureCase {
    const char* name;
    bool exportFails;
    bool authorized;
    bool writeSucceeds;
    const char* reason;  // what the message must say
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedSave : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedSave, ReturnsToEditingWithAMessageAndNoSecondExport) {
    SaveFixture f;
    const auto& c = GetParam();
    f.media->authorized = c.authorized;
    f.media->succeeds = c.writeSucceeds;
    if (c.exportFails)
        f.compositor->failure("writing the movie failed: No space left on device");
    else
        f.compositor->completion("/tmp/x.mov");
    f.queue->runPending();
    EXPECT_EQ(f.hub->isSaved.value(), std::nullopt) << c.name;
    ASSERT_TRUE(f.hub->saveFailed.value().has_value());
    EXPECT_NE(f.hub->saveFailed.value()->find(c.reason), std::string::npos)
        << *f.hub->saveFailed.value();
    EXPECT_EQ(f.hub->savingProgress.value(), 0.0);
    EXPECT_EQ(f.compositor->exports, 1);
    EXPECT_EQ(f.review->requests, 0);
    EXPECT_EQ(f.media->settingsOpened, c.authorized ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FailedSave,
    ::testing::Values(FailureCase{"export", true, true, true, "No space left on device"},
                      FailureCase{"permission", false, false, true, "Allow it in Settings"},
                      FailureCase{"write", false, true, false,
                                  "could not be added to your library: The "
                                  "library folder /videos cannot be made: Not a "
                                  "directory."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedactorScreenViewModel, TheAnswerOfAnAbandonedSaveChangesNothing) {
    SaveFixture f;
    auto first = f.compositor->completion;
    f.hub->isSaved = std::nullopt;
    first("/tmp/old.mov");
    // Without this the check on saved would prove nothing, as a stale answer that was accepted
    // would still be waiting in the queue.
    f.queue->runPending();
    EXPECT_TRUE(f.media->saved.empty());
    EXPECT_EQ(f.hub->isSaved.value(), std::nullopt);
}

}  // namespace
}  // namespace vantro
