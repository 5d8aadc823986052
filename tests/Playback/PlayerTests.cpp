#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Media/AudioOutputClockOnly.h"
#include "Media/PlayerImpl.h"
#include "Media/PlayerLooper.h"
#include "PlaybackFakes.h"

namespace vantro {
namespace {

using testing::FakeSetup;
using testing::RecordingSink;

// Sample frames per second of the outputs, so kRate / 100 is 480 frames or 10 ms, and kRate / 30
// is 1600 frames or one video frame.
constexpr int kRate = 48000;

// The threads of this process, as the kernel lists them.
size_t threadCount() {
    // With an error code the iterator does not throw; a failure gives 0, which the caller must
    // rule out before comparing counts.
    std::error_code ec;
    auto tasks = std::filesystem::directory_iterator("/proc/self/task", ec);
    return ec ? 0 : static_cast<size_t>(std::distance(tasks, {}));
}

// Counts the CPU time of the whole process, the player's threads included. Time spent asleep does
// not add to it.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The queue, fakes and sink belong to the fixture and so outlive a player held in a local variable
// of the test body.
struct PlayerFixture : ::testing::Test {
    ManualMainQueue queue;
    FakeSetup fakes;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(Size{8, 6});

    std::shared_ptr<PlayerImpl> makePlayer(double seconds, bool audio = true,
                                           std::shared_ptr<AudioOutput> output = nullptr) {
        auto item = PlayerItem::make(testing::fakeComposition(seconds, audio));
        auto player = std::make_shared<PlayerImpl>(item, fakes.parts(&queue, std::move(output)));
        player->setVideoSink(sink);
        return player;
    }
    // A player whose clock runs at wall-clock pace on its own.
    std::shared_ptr<PlayerImpl> makeWallClockPlayer(double seconds) {
        return makePlayer(seconds, true, std::make_shared<AudioOutputClockOnly>(kRate));
    }
    // Plays `seconds` of clock in 10 ms device periods, giving the player time to follow.
    void playFor(double seconds) {
        // Rounded, not truncated, because a product can fall just short: 0.29 * 100 is slightly
        // under 29 in floating point and would lose a period.
        int periods = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < periods; ++i) {
            fakes.output->advanceHeard(kRate / 100);
            // Without this pause the clock would run far ahead of the decoding and drawing
            // threads, and frames would come late.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
};

// The interval is 48/600 s, so 2 s of playback holds 25 of them. The clock moves in 10 ms steps,
// hence the tolerance of 0.011 s between neighbouring reports.
TEST_F(PlayerFixture, PeriodicObserverRunsEveryIntervalOfPlayback) {
    auto player = makePlayer(4);
    std::vector<double> times;
    auto token =
        player->addPeriodicTimeObserver(MediaTime::makeWithSeconds(0.08, 600), queue,
                                        [&](MediaTime t) { times.push_back(t.seconds()); });
    player->play();
    playFor(2.0);
    queue.runPending();
    // 0.08 s of playback per call: 12.5 calls a second.
    EXPECT_NEAR(static_cast<double>(times.size()), 25.0, 1.0);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.08, 0.011) << i;

    token.reset();  // dropping the token ends the observation
    playFor(0.5);
    // The queue has not run since the token was dropped, so this is still the count from the first
    // 2 s. Reports left over in the queue would raise it below.
    size_t before = times.size();
    queue.runPending();
    EXPECT_EQ(times.size(), before);
}

// Frames last 1/30 s, so 2.4 s is frame 72 and 500/600 s is frame 25. The item is 3 s long: a seek
// to 9 s stops at 3.0, where the last frame, 89, stays up.
TEST_F(PlayerFixture, ExactSeeksShowThatFrameAndReportTheTimeOnce) {
    auto player = makePlayer(3);
    struct Case {
        MediaTime target;
        int frame;
        double time;
    };
    const Case cases[] = {
        {MediaTime::make(1'000'000'000, 1'000'000'000), 30, 1.0},
        {MediaTime::make(2'400'000'000, 1'000'000'000), 72, 2.4},
        {MediaTime::make(500, 600), 25, 500.0 / 600},
        {MediaTime::zero(), 0, 0.0},
        {MediaTime::make(9, 1), 89, 3.0},  // past the end: the end, showing the last frame
    };
    std::vector<MediaTime> reported;
    auto token = player->addPeriodicTimeObserver(MediaTime::makeWithSeconds(0.08, 600), queue,
                                                 [&](MediaTime t) { reported.push_back(t); });
    for (const Case& c : cases) {
        reported.clear();
        player->seek(c.target, MediaTime::zero(), MediaTime::zero());
        // The frame reaches the sink some time after seek returns, so it is awaited; the time read
        // next must already be the target.
        EXPECT_TRUE(sink->waitFor([&](const auto& s) { return s.index == c.frame; }))
            << c.target.description();
        EXPECT_DOUBLE_EQ(player->currentTime().seconds(), c.time);
        queue.runPending();
        // Must end the test on failure, since the first element is read next.
        ASSERT_EQ(reported.size(), 1u) << "one report after a seek, none while paused";
        EXPECT_DOUBLE_EQ(reported[0].seconds(), c.time);
    }
    EXPECT_EQ(player->rate(), 0.0f);
}

TEST_F(PlayerFixture, PlaysToTheEndThenNotifiesOnceAndStops) {
    auto player = makePlayer(1);
    int ends = 0;
    auto token = player->addItemDidPlayToEndObserver([&] { ++ends; });
    player->play();
    EXPECT_EQ(player->rate(), 1.0f);
    // Runs 0.2 s past the end, so a second notice or a clock that keeps going would show up.
    playFor(1.2);
    EXPECT_TRUE(testing::waitUntil([&] { return player->rate() == 0.0f; }));
    queue.runPending();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 1.0);
    EXPECT_FALSE(fakes.output->running());
    EXPECT_TRUE(sink->waitFor([](const auto& s) { return s.index == 29; }));

    // What the playback manager does at the end with looping on.
    player->seek(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
    player->play();
    playFor(0.5);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 0.02);
    queue.runPending();
    // The second run got only halfway, so the count must not have moved.
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerFixture, PauseFreezesTimeAndUsesNoCpu) {
    auto player = makeWallClockPlayer(10);
    player->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double playing = player->currentTime().seconds();
    EXPECT_NEAR(playing, 0.3, 0.1);
    player->pause();
    EXPECT_EQ(player->rate(), 0.0f);
    MediaTime paused = player->currentTime();
    // The read-ahead fills up after the pause; then nothing is decoded or drawn.
    ASSERT_TRUE(testing::waitUntilSteady(
        [&] { return std::pair<int, int>(fakes.log->framesRead, fakes.renders); }, 0.05));
    // Measured only once reading and drawing have settled; otherwise the last of the read-ahead
    // would count as CPU use of the pause.
    double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The limit of 0.02 s over a 0.4 s sleep is 5% of one core.
    double cpu = processCpuSeconds() - cpuBefore;
    EXPECT_TRUE(player->currentTime() == paused);
    EXPECT_LT(cpu, 0.02) << "a paused player's threads must sleep";
    int shown = static_cast<int>(sink->shown().size());
    // The frame on show may have begun up to one frame before the paused time; 0.034 is just over
    // 1/30 s.
    EXPECT_NEAR(sink->shown().back().time.seconds(), paused.seconds(), 0.034);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(static_cast<int>(sink->shown().size()), shown);
}

// Seek i goes to i/15 s, two frames further than the one before, so the 60th lands on 4.0 s and
// frame 120. They arrive about 4 ms apart while decoding takes 15 ms, so most must be overtaken
// before they are carried out.
TEST_F(PlayerFixture, ScrubbingHonoursOnlyTheLatestSeek) {
    fakes.decodeMillis = 15;  // slower than the seeks come in
    auto player = makePlayer(5);
    ASSERT_TRUE(sink->waitFor([](const auto& s) { return s.index == 0; }));
    // Read after the first frame is up, so that starting the player does not count as scrubbing.
    int seeksBefore = fakes.log->seeks;
    for (int i = 1; i <= 60; ++i) {
        player->seek(MediaTime::make(i, 15), MediaTime::zero(), MediaTime::zero());
        std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 240));
    }
    EXPECT_TRUE(sink->waitFor([](const auto& s) { return s.index == 120; }));
    EXPECT_LT(fakes.log->seeks - seeksBefore, 30) << "stale seeks must be skipped";
    // Leaves time for a frame of an older seek to arrive late and replace frame 120.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink->shown().back().index, 120);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 4.0);
}

TEST_F(PlayerFixture, DecoderFailureStopsPlaybackAndIsReported) {
    fakes.failAtFrame = 20;
    auto player = makePlayer(3);
    EXPECT_FALSE(player->error().has_value()) << "no failure before the decoder fails";
    std::vector<std::string> told, toldLate;
    auto failure = player->addFailureObserver(
        [&](const MediaError& error) { told.push_back(error.message()); });
    auto dropped =
        player->addFailureObserver([&](const MediaError&) { told.push_back("dropped"); });
    dropped.reset();
    player->play();
    for (int i = 0; i < 300 && player->status() != PlayerStatus::failed; ++i)
        playFor(0.01);
    ASSERT_EQ(player->status(), PlayerStatus::failed);
    EXPECT_EQ(player->rate(), 0.0f);
    ASSERT_TRUE(player->error().has_value());
    EXPECT_EQ(player->error()->message(), "fake decoding error");
    EXPECT_FALSE(fakes.output->running());
    EXPECT_EQ(fakes.output->advance(4800), 0) << "the clock stops with the failure";
    player->play();  // a failed player stays stopped
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(fakes.output->advance(4800), 0);
    EXPECT_LT(sink->shown().back().index, 20);
    queue.runPending();
    EXPECT_EQ(told, std::vector<std::string>{"fake decoding error"})
        << "told once, on the main queue, while the token is held";
    auto late = player->addFailureObserver(
        [&](const MediaError& error) { toldLate.push_back(error.message()); });
    queue.runPending();
    EXPECT_EQ(toldLate, std::vector<std::string>{"fake decoding error"})
        << "an observer added after the failure hears of it at once";
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(PlayerFixture, ReadingThatStopsEarlyIsAFailureNotAnEnd) {
    // A reader that runs dry at 1 s of 3 s without an error: the file went bad under us.
    auto item = PlayerItem::make(testing::fakeComposition(3));
    auto parts = fakes.parts(&queue);
    auto log = fakes.log;
    parts.makeVideoReader = [log](const MutableComposition&, MediaTime fd) {
        return std::make_unique<testing::FakeVideoReader>(MediaTime::make(1, 1), fd, log);
    };
    auto player = std::make_shared<PlayerImpl>(item, parts);
    int ends = 0;
    auto token = player->addItemDidPlayToEndObserver([&] { ++ends; });
    player->play();
    // Takes the clock past the 1 s where reading stops but well short of the item's 3 s.
    playFor(1.5);
    EXPECT_TRUE(testing::waitUntil([&] { return player->status() == PlayerStatus::failed; }));
    // Run before counting, so that an end notice wrongly queued would be seen.
    queue.runPending();
    EXPECT_EQ(player->status(), PlayerStatus::failed);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player->rate(), 0.0f);
}

TEST_F(PlayerFixture, ReassignedAudioMixIsHeardWhilePlaying) {
    auto player = makePlayer(5);
    player->play();
    playFor(0.5);
    auto heard = fakes.output->heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), 1.0f);

    AudioMix mix;
    AudioMixInputParameters quiet(2);
    // A ramp from 0.25 to 0.25 is a constant volume, here over the whole 5 s.
    quiet.setVolumeRamp(0.25f, 0.25f, TimeRange::make(MediaTime::zero(), MediaTime::make(5, 1)));
    mix.inputParameters.push_back(quiet);
    player->currentItem()->setAudioMix(mix);
    // The samples are interleaved stereo, so half their number is a count of frames. This one
    // marks where the mix changed.
    size_t changedAt = fakes.output->heard().size() / 2;
    playFor(0.6);  // longer than the read-ahead
    heard = fakes.output->heard();
    // Starts at the end of what was heard. If no quiet frame is found, the distance stays at 0.6
    // s, or 28800 frames, and fails the limit of 16000.
    size_t quietFrom = heard.size() / 2;
    for (size_t i = changedAt; i < heard.size() / 2; ++i)
        if (heard[2 * i] == 0.25f) {
            quietFrom = i;
            break;
        }
    EXPECT_LT(quietFrom - changedAt, static_cast<size_t>(kRate / 3)) << "heard within 1/3 s";
    EXPECT_FLOAT_EQ(heard.back(), 0.25f);
    // Looks 100 frames before the last sample in the same channel, to show that the volume has
    // settled.
    EXPECT_FLOAT_EQ(heard[heard.size() - 1 - 2 * 100], 0.25f);
}

// Moves the clock one video frame at a time and stops after 1799 steps, one frame short of 60 s,
// so the end of the item does not interfere.
TEST_F(PlayerFixture, PresentedFramesFollowTheAudioClockFor60Seconds) {
    auto player = makePlayer(60);
    player->play();
    const double frame = 1.0 / 30;
    double worst = 0;
    for (int i = 1; i < 1800; ++i) {
        fakes.output->advanceHeard(kRate / 30);
        double clock = player->currentTime().seconds();
        // The small addition keeps a clock sitting on a frame boundary from being floored to the
        // frame before, as when the division gives 6.9999999.
        int due = static_cast<int>(std::floor(clock / frame + 1e-6));
        // Waits for the due frame or a later one, so that a player running ahead fails the
        // equality below at once.
        ASSERT_TRUE(sink->waitFor([&](const auto& s) { return s.index >= due; }, 2)) << clock;
        auto last = sink->shown().back();
        worst = std::max(worst, std::fabs(last.time.seconds() - due * frame));
        EXPECT_EQ(last.index, due);
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_NEAR(player->currentTime().seconds(), 1799.0 / 30, 1e-6);
    EXPECT_EQ(player->droppedFrameCount(), 0);
}

TEST_F(PlayerFixture, LateFramesAreDroppedAndTheClockKeepsGoing) {
    auto player = makePlayer(5);
    player->play();
    ASSERT_TRUE(sink->waitFor([](const auto& s) { return s.index == 0; }));
    fakes.output->stallThenHear(kRate);  // a whole second at once, as after a stall
    EXPECT_TRUE(sink->waitFor([](const auto& s) { return s.index == 30; }))
        << sink->shown().back().index << " at " << player->currentTime().seconds();
    // Frames over 0.25 s late are never rendered; a few just-late ones may still be shown.
    EXPECT_GE(player->droppedFrameCount(), 15);
    // The clock follows what was heard and does not wait for the video to catch up.
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 1.0);
}

TEST_F(PlayerFixture, RendersTheFrameAtTheSinkPixelSize) {
    auto player = makePlayer(1);
    ASSERT_TRUE(sink->waitFor([](const auto&) { return true; }));
    EXPECT_EQ(sink->shown().back().width, 8);
    EXPECT_EQ(sink->shown().back().height, 6);
    // (0, 0) asks for the composition's own size.
    auto natural = std::make_shared<RecordingSink>();
    player->setVideoSink(natural);
    // The player is paused, so the seek is what brings a picture to the new sink: 1/2 s is frame
    // 15.
    player->seek(MediaTime::make(1, 2), MediaTime::zero(), MediaTime::zero());
    ASSERT_TRUE(natural->waitFor([](const auto& s) { return s.index == 15; }));
    EXPECT_EQ(natural->shown().back().width, 64);
    EXPECT_EQ(natural->shown().back().height, 36);
}

TEST_F(PlayerFixture, WithoutSoundTheClockRunsOnSilence) {
    auto player = makePlayer(1, false);
    int ends = 0;
    auto token = player->addItemDidPlayToEndObserver([&] { ++ends; });
    player->play();
    playFor(1.1);
    EXPECT_TRUE(testing::waitUntil([&] { return player->rate() == 0.0f; }));
    queue.runPending();
    EXPECT_EQ(ends, 1);
}

// The names the kernel gives this process's threads.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread may exit between being listed and being read; its name is then left out.
        if (std::getline(comm, name))
            names.push_back(name);
    }
    return names;
}

// The kernel keeps at most 15 characters of a thread name, so a longer one would be cut and not
// match here.
TEST_F(PlayerFixture, EachThreadOfAPlayingPlayerHasANameOfItsOwn) {
    auto player = makeWallClockPlayer(3);
    player->play();
    // By the time frame 3 is shown the threads are up and have had time to take their names.
    ASSERT_TRUE(sink->waitFor([](const auto& s) { return s.index >= 3; }));
    const auto names = threadNames();
    for (const char* name : {"player decode", "player present", "player sound", "clock output"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

TEST_F(PlayerFixture, DestroyingWhilePlayingOrSeekingJoinsItsThreads) {
    // A sanitizer's runtime starts a helper thread of its own with the process's first other
    // thread, and keeps it: one thread started and joined first puts it in the count before.
    std::thread([] {}).join();
    const size_t threadsBefore = threadCount();
    ASSERT_GT(threadsBefore, 0u);
    int observed = 0, ended = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto player = makeWallClockPlayer(3);
        auto token = player->addPeriodicTimeObserver(MediaTime::make(48, 600), queue,
                                                     [&](MediaTime) { ++observed; });
        auto endToken = player->addItemDidPlayToEndObserver([&] { ++ended; });
        player->play();
        for (int i = 0; i < round; ++i)
            player->seek(MediaTime::make(i, 10), MediaTime::zero(), MediaTime::zero());
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
        EXPECT_GT(threadCount(), threadsBefore) << "a playing player has threads of its own";
        player.reset();
        // Joined threads are gone; the kernel may list an exiting one for a moment longer.
        EXPECT_TRUE(testing::waitUntil([&] { return threadCount() <= threadsBefore; }))
            << threadCount() << " threads, " << threadsBefore << " before the player";
    }
    // Nothing ran the queue while the players lived: what they queued must do nothing now.
    EXPECT_GT(queue.pendingCount(), 0u);
    queue.runPending();
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// In 1.2 s the 0.5 s item plays twice and then to 0.2 s, which is frame 6. The time is the
// position within the current pass, and a finished pass sends no end notice.
TEST_F(PlayerFixture, LooperPutsItsTemplateItemOnTheQueuePlayerAndKeepsTheSink) {
    auto first = PlayerItem::make(testing::fakeComposition(3));
    auto loop = PlayerItem::make(testing::fakeComposition(0.5));
    auto player = QueuePlayer::make(first, fakes.parts(&queue));
    player->setVideoSink(sink);
    player->play();
    auto looper = PlayerLooper::make(player, loop);
    EXPECT_EQ(player->currentItem(), loop);
    EXPECT_TRUE(player->isLooping());
    EXPECT_EQ(player->rate(), 1.0f) << "the rate carries over to the new item";
    int ends = 0;
    auto token = player->addItemDidPlayToEndObserver([&] { ++ends; });
    playFor(1.2);  // 2.4 passes
    queue.runPending();
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(player->currentTime().seconds(), 0.2, 1e-6);
    EXPECT_TRUE(sink->waitFor([](const auto& s) { return s.index == 6; }));
    looper.reset();
    EXPECT_FALSE(player->isLooping());
}

}  // namespace
}  // namespace vantro
