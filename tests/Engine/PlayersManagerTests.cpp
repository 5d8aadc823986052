#include <gtest/gtest.h>

#include "Core/RedactorMediator.h"
#include "Engine/PlayersManagerImpl.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "EngineFakes.h"
#include "EngineTestSupport.h"

namespace vantro {
namespace {

// Members are built top to bottom and destroyed in reverse, so the queue is installed before the
// hub and manager exist and outlives them.
struct Session {
    testing::ScopedManualQueue queue;
    testing::FakePlayerFactory players;
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<UndoManager> undo = UndoManager::make(hub);
    std::shared_ptr<SegmentManagerImpl> segments = SegmentManagerImpl::make(hub, undo);
    std::shared_ptr<PlayersManagerImpl> manager =
        PlayersManagerImpl::make(hub, segments, players.function());

    // No view model takes part, so the item is published by hand; it gives the session its first
    // player before a test begins.
    explicit Session(double seconds = 10.0) {
        hub->videoAsset = testing::makeFakeAsset(seconds);
        hub->needUpdatePlayerItem = PlayerItem::make(MutableComposition());
    }
    testing::FakePlayer& player() { return players.last(); }
    // Looks at the newest player and needs a recorded seek; seeks made before a new item stay with
    // the earlier player.
    double lastSeekSeconds() { return player().seeks.back().time.seconds(); }
};

TEST(PlayersManager, StartsWithoutAPlayer) {
    testing::ScopedManualQueue queue;
    auto hub = std::make_shared<RedactorMediator>();
    auto segments = SegmentManagerImpl::make(hub, UndoManager::make(hub));
    testing::FakePlayerFactory players;
    auto manager = PlayersManagerImpl::make(hub, segments, players.function());
    EXPECT_EQ(manager->videoPlayer().value(), nullptr);
    EXPECT_TRUE(manager->isNeedPlayBack());
    EXPECT_TRUE(manager->isVideoLooped());
    manager->seek(0.5);  // no player: only the position changes
    EXPECT_EQ(manager->playerProgress().value(), 0.5);
    manager->togglePlay();
    EXPECT_FALSE(hub->isPlaying.value());
    hub->needUpdatePlayerItem = nullptr;
    EXPECT_TRUE(players.made->empty());
}

TEST(PlayersManager, EachItemGetsANewPausedPlayerObservedEvery80ms) {
    Session s;
    auto first = s.manager->videoPlayer().value();
    s.hub->needUpdatePlayerItem = PlayerItem::make(MutableComposition());
    // One player comes from the Session constructor, the other from the item above.
    ASSERT_EQ(s.players.made->size(), 2u);
    EXPECT_NE(s.manager->videoPlayer().value(), first);
    EXPECT_GE((*s.players.made)[0]->pauses, 1);  // the old one was detached
    EXPECT_EQ((*s.players.made)[0]->endBlock, nullptr);
    EXPECT_FALSE(s.player().playing);
    EXPECT_EQ(s.player().observerInterval, MediaTime::make(48, 600));
}

TEST(PlayersManager, PlaysAndPausesAsTheHubSays) {
    Session s;
    s.hub->isPlaying = true;
    EXPECT_TRUE(s.player().playing);
    s.hub->isPlaying = false;
    EXPECT_FALSE(s.player().playing);
    s.hub->isSaved = false;  // saving starts: the preview plays on the save screen
    EXPECT_TRUE(s.hub->isPlaying.value());
    EXPECT_TRUE(s.player().playing);
}

// A file that goes away under the preview: playback stops (the play button shows play) and the
// hub carries the player's reason for the editor to show; an old player's failure says nothing.
TEST(PlayersManager, AFailingPlayerStopsPlaybackAndTheHubSaysWhy) {
    Session s;
    auto& old = s.player();
    s.hub->needUpdatePlayerItem = PlayerItem::make(MutableComposition());
    s.hub->isPlaying = true;
    old.fail("stale");
    EXPECT_TRUE(s.hub->isPlaying.value());
    EXPECT_FALSE(s.hub->playbackFailed.value().has_value());
    s.player().fail("cannot read the video: clip.mp4: No such file or directory");
    EXPECT_FALSE(s.hub->isPlaying.value());
    EXPECT_EQ(
        s.hub->playbackFailed.value(),
        std::optional<std::string>("cannot read the video: clip.mp4: No such file or directory"));
    s.manager->togglePlay();  // a failed player counts as paused: a press asks to play again
    EXPECT_TRUE(s.hub->isPlaying.value());
}

struct TimeCase {
    bool slowStart;  // slices 0…9 at 0.5
    double time;
    double position;
};

class ReportTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ReportTime, GivesTheSourcePosition) {
    Session s;  // N = 100, d = 0.1
    std::vector<double> v(100, 1.0);
    // Ten half-speed slices take 0.2 s each, so the slow part ends at 2.0 s and the whole at 2.0 +
    // 90 × 0.1 = 11.0 s.
    for (int i = 0; i < 10 && GetParam().slowStart; ++i)
        v[static_cast<size_t>(i)] = 0.5;
    s.segments->restoreSpeeds(v);
    s.player().fireTime(GetParam().time);
    EXPECT_NEAR(s.manager->playerProgress().value(), GetParam().position, 1e-9);
}

// At 0.9 s four slow slices have taken 0.8 s and half of slice 4 is played: 4.5 / 100 = 0.045. At
// 2.5 s the ten slow slices are over and five normal ones follow: 15 / 100 = 0.15.
INSTANTIATE_TEST_SUITE_P(Times, ReportTime,
                         ::testing::Values(TimeCase{false, 2.35, 0.235},
                                           TimeCase{true, 1.0, 0.05},  // slice 4: [0.8, 1.0]
                                           TimeCase{true, 0.9, 0.045}, TimeCase{true, 0.0, 0.0},
                                           TimeCase{true, 2.5, 0.15},
                                           TimeCase{true, 11.1, 0.0}));  // past the end

TEST(PlayersManager, ReportsAreIgnoredWhileNotPlayingBackOrWithoutAVideo) {
    Session s;
    s.manager->setIsNeedPlayBack(false);
    s.player().fireTime(2.0);
    EXPECT_EQ(s.manager->playerProgress().value(), 0.0);
    s.manager->setIsNeedPlayBack(true);
    s.hub->videoAsset = nullptr;
    // Goes straight to the manager, so the check does not depend on an observer still being
    // attached once the video is gone.
    s.manager->reportTime(2.0);
    EXPECT_EQ(s.manager->playerProgress().value(), 0.0);
}

struct SeekCase {
    double position;
    double seconds;
};

class Seek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(Seek, GoesExactlyToTheEndOfTheSlice) {
    Session s;
    s.manager->seek(GetParam().position);
    EXPECT_EQ(s.manager->playerProgress().value(), GetParam().position);
    ASSERT_FALSE(s.player().seeks.empty());
    EXPECT_TRUE(s.player().seeks.back().exact);
    EXPECT_EQ(s.player().seeks.back().time.timescale, 1000000000);
    EXPECT_NEAR(s.lastSeekSeconds(), GetParam().seconds, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Positions, Seek,
                         ::testing::Values(SeekCase{0.235, 2.4}, SeekCase{0.0, 0.0},
                                           SeekCase{0.005, 0.0}, SeekCase{1.0, 10.0},
                                           SeekCase{0.5, 5.1}));

TEST(PlayersManager, SeekFollowsTheRetimedSlices) {
    Session s;
    s.segments->startApplyingSpeed(0.0, 0.5);  // the preview list is what counts
    // With the slices from 0 on at half speed, 0.1 lies in slice 10, whose end is 11 × 0.2 = 2.2
    // s.
    s.manager->seek(0.1);
    EXPECT_NEAR(s.lastSeekSeconds(), 2.2, 1e-8);
}

TEST(PlayersManager, EndOfItemLoopsOrStopsAtTheStart) {
    Session s;
    s.hub->isPlaying = true;
    s.player().fireEnd();
    EXPECT_EQ(s.lastSeekSeconds(), 0.0);
    EXPECT_TRUE(s.player().playing);
    EXPECT_TRUE(s.hub->isPlaying.value());
    s.manager->setIsVideoLooped(false);
    s.player().fireEnd();
    EXPECT_FALSE(s.hub->isPlaying.value());
    EXPECT_FALSE(s.player().playing);
    EXPECT_EQ(s.lastSeekSeconds(), 0.0);
}

TEST(PlayersManager, TogglePlay) {
    Session s;
    s.manager->togglePlay();
    EXPECT_TRUE(s.hub->isPlaying.value());
    s.manager->togglePlay();
    EXPECT_FALSE(s.hub->isPlaying.value());
    s.player().failed = true;  // a failed player counts as paused
    s.manager->togglePlay();
    EXPECT_TRUE(s.hub->isPlaying.value());
}

TEST(PlayersManager, ReleasingTheManagerPausesAndStopsObserving) {
    Session s;
    s.hub->isPlaying = true;
    auto player = s.players.made->back();
    // This runs the destructor only if Session holds the last reference, so a hub subscription
    // that owned the manager would fail the test.
    s.manager.reset();
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->endBlock, nullptr);
}

}  // namespace
}  // namespace vantro
