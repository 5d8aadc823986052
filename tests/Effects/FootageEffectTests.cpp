/*
 * Tests the effects that lay footage over a frame, from the clock upwards: first the functions
 * that fold the frame's time into the footage's length, then the scale that makes the footage
 * cover the frame, then whole effects. Many of the effect tests inject FootageFrames whose factory
 * makes RecordingGenerators, so the footage has a known colour and the times asked for can be read
 * back. The number of generators made shows how callers on different timelines share them. The
 * last tests use the built footage and an empty resource folder instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "Effects/FlareEffect.h"
#include "Effects/FootageBlend.h"
#include "Effects/FootageTime.h"
#include "Effects/LightsEffect.h"
#include "Effects/SnowFilter.h"
#include "Effects/SpaceEffect.h"
#include "EffectsTestSupport.h"

namespace vantro {
namespace {

using testing::RecordingGenerator;

// The time t and footage length d are in seconds; the other two are the results expected from the
// two ways of reducing t.
struct TimeCase {
    double t, d, restartingOnce, looping;
};

TEST(FootageTimeTest, ReductionTable) {
    // Up to and including d the time stays as it is. Beyond it, restarting once takes d off a
    // single time, so 25 in 10 gives 15, which is past the end again. Looping brings the time back
    // within the footage, so 25 gives 5, and 20 gives 10, the end and not 0.
    const TimeCase cases[] =
        {
            {0, 10, 0, 0},   {2, 10, 2, 2},    {10, 10, 10, 10}, {12, 10, 2, 2},
            {25, 10, 15, 5}, {20, 10, 10, 10}, {35, 10, 25, 5},  {10.5, 10, 0.5, 0.5},
            {7, 0, 7, 7},  // no footage: flare uses the time unreduced
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "t=" << c.t << " d=" << c.d);
        EXPECT_DOUBLE_EQ(footageTimeRestartingOnce(c.t, c.d), c.restartingOnce);
        EXPECT_DOUBLE_EQ(footageTimeLooping(c.t, c.d), c.looping);
    }
}

TEST(FootageTimeTest, HugeAndNonFiniteTimesDoNotLoop) {
    // Taking 10 from 1e300 changes nothing in a double, so a reduction by repeated subtraction
    // would never finish. The result only has to land within the footage.
    EXPECT_GT(footageTimeLooping(1e300, 10), 0);
    EXPECT_LE(footageTimeLooping(1e300, 10), 10);
    double inf = std::numeric_limits<double>::infinity();
    // With a time or a length that is not finite there is nothing to fold, and the time comes back
    // as it was given.
    EXPECT_EQ(footageTimeLooping(inf, 10), inf);
    EXPECT_TRUE(std::isnan(footageTimeLooping(std::nan(""), 10)));
    EXPECT_EQ(footageTimeLooping(25, std::nan("")), 25);
}

// The scale is the larger of the width and height ratios, so that no edge stays bare. In the first
// case both are 1.5; in the second they are 0.5625 and about 1.78.
TEST(FootageBlendTest, FillScaleCoversTheFrame) {
    EXPECT_DOUBLE_EQ(effects::fillScale({1920, 1080}, {1280, 720}), 1.5);
    // Portrait over landscape footage: the height decides, 3413 × 1920, cut at the right.
    double k = effects::fillScale({1080, 1920}, {1920, 1080});
    EXPECT_DOUBLE_EQ(k, 1920.0 / 1080.0);
    EXPECT_NEAR(1920 * k, 3413.3, 0.1);
}

class FootageEffectTest : public testing::EffectsTest {
  protected:
    // Footage with no file behind it. Each generator answers with the given frame and is appended
    // to made in the order of making. The vector is kept as a plain pointer, so it must outlive
    // the effect that uses the frames: declare it first.
    std::shared_ptr<FootageFrames> footage(double seconds, Image frame,
                                           std::vector<std::shared_ptr<RecordingGenerator>>* made) {
        // Generators may be made from several render threads at once, as the real one may be.
        auto lock = std::make_shared<std::mutex>();
        // A mutex cannot be copied but the factory can, so the mutex sits behind a shared_ptr and
        // copies of the factory lock the same one.
        return std::make_shared<FootageFrames>(
            testing::fakeFootageAsset(seconds), Size{320, 180},
            [frame, made, lock](const std::shared_ptr<const Asset>&) {
                auto g = std::make_shared<RecordingGenerator>(frame);
                std::lock_guard guard(*lock);
                made->push_back(g);
                return g;
            });
    }
};

TEST_F(FootageEffectTest, AsksTheGeneratorForTheReducedTimeExactly) {
    std::vector<std::shared_ptr<RecordingGenerator>> made;
    SnowFilter snow(320, 180, footage(10, testing::solidFrame(64, 36, 0, 0, 0), &made));
    // The first generator exists before a frame is asked for, so its settings can be checked here.
    ASSERT_EQ(made.size(), 1u);
    // Zero tolerance on both sides asks for the frame at exactly the given time; with a wider one
    // a generator may answer with a neighbouring frame.
    EXPECT_EQ(made[0]->before, MediaTime::zero());
    EXPECT_EQ(made[0]->after, MediaTime::zero());
    EXPECT_TRUE(made[0]->appliesTransform);
    EXPECT_DOUBLE_EQ(snow.duration(), 10);

    Image frame = testing::solidFrame(320, 180, 10, 20, 30);
    // At 600 ticks a second, 0 s and 10 s are ticks 0 and 6000. 12 s is reduced to 2 s, tick 1200,
    // which lies behind the place the first generator has reached.
    for (double t : {0.0, 10.0, 12.0})
        snow.apply(frame, t);
    // The jump back after the restart goes to a second generator; the first keeps its place.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->times,
              (std::vector<MediaTime>{MediaTime::make(0, 600), MediaTime::make(6000, 600)}));
    EXPECT_EQ(made[1]->times, (std::vector<MediaTime>{MediaTime::make(1200, 600)}));

    std::vector<std::shared_ptr<RecordingGenerator>> flareMade;
    FlareEffect flare(320, 180,
                      footage(10, testing::solidFrame(64, 36, 255, 255, 255), &flareMade));
    flare.apply(frame, 25);
    ASSERT_EQ(flareMade[0]->times.size(), 1u);
    // 25 − 2 × 10 = 5 s, and 5 × 600 = 3000.
    EXPECT_EQ(flareMade[0]->times[0], MediaTime::make(3000, 600));
}

TEST_F(FootageEffectTest, BlendsTheCoveringFootageAndZooms) {
    std::vector<std::shared_ptr<RecordingGenerator>> made;
    Image frame = testing::solidFrame(320, 180, 40, 80, 120);
    // White footage: the screen blend turns the frame white, the multiply leaves it as it is.
    SnowFilter snow(320, 180, footage(5, testing::solidFrame(32, 18, 255, 255, 255), &made));
    // A screen blend gives 255 − (255 − a)(255 − b) / 255, which is 255 for b = 255 whatever the
    // frame holds. Two opposite corners are read as well as the centre, so footage that falls
    // short of the edges would show.
    auto out = testing::renderFrame(snow.apply(frame, 1), 320, 180);
    for (auto [x, y] : {std::pair{0, 0}, {319, 179}, {160, 90}})
        EXPECT_EQ(testing::pixelAt(*out, x, y), (std::array<int, 4>{255, 255, 255, 255}));

    // A multiply gives a × 255 / 255 = a. The frame has a single colour, so the zoom does not
    // alter it either, and the tolerance of 1 is for rounding.
    FlareEffect flare(320, 180, footage(5, testing::solidFrame(32, 18, 255, 255, 255), &made));
    Image result = flare.apply(frame, 1);
    EXPECT_EQ(result.extent(), Rect::make(0, 0, 320, 180));
    auto flared = testing::renderFrame(result, 320, 180);
    auto p = testing::pixelAt(*flared, 160, 90);
    EXPECT_NEAR(p[0], 40, 1);
    EXPECT_NEAR(p[1], 80, 1);
    EXPECT_NEAR(p[2], 120, 1);
}

// What each of the four keeps of its own: the blend (white footage turns the frame white under a
// screen blend and leaves it under a multiply), the clock (25 s into 10 s of footage is 15 s for a
// footage that restarts once and 5 s for one that loops) and the timeline colour.
TEST_F(FootageEffectTest, EachKeepsItsBlendClockAndColour) {
    using Make = std::function<std::unique_ptr<FootageEffect>(std::shared_ptr<FootageFrames>)>;
    // centre is the red value expected in the middle of the picture, and asked is the time
    // expected to reach the generator.
    struct Row {
        Effect kind;
        Make make;
        int centre;
        MediaTime asked;
    };
    // In ticks of 1/600 s, 9000 is 15 s and 3000 is 5 s.
    const Row rows[] = {
        {Effect::snow, [](auto f) { return std::make_unique<SnowFilter>(320, 180, f); }, 255,
         MediaTime::make(9000, 600)},
        {Effect::lights, [](auto f) { return std::make_unique<LightsEffect>(320, 180, f); }, 255,
         MediaTime::make(9000, 600)},
        {Effect::space, [](auto f) { return std::make_unique<SpaceEffect>(320, 180, f); }, 255,
         MediaTime::make(9000, 600)},
        {Effect::flare, [](auto f) { return std::make_unique<FlareEffect>(320, 180, f); }, 40,
         MediaTime::make(3000, 600)},
    };
    Image frame = testing::solidFrame(320, 180, 40, 40, 40);
    for (const Row& row : rows) {
        SCOPED_TRACE(title(row.kind));
        // A new list for each row, so that the last generator in it belongs to this row's effect.
        std::vector<std::shared_ptr<RecordingGenerator>> made;
        auto effect = row.make(footage(10, testing::solidFrame(32, 18, 255, 255, 255), &made));
        EXPECT_EQ(effect->timeLineColor(), timeLineColor(row.kind));
        auto out = testing::renderFrame(effect->apply(frame, 25), 320, 180);
        EXPECT_NEAR(testing::pixelAt(*out, 160, 90)[0], row.centre, 1);
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back()->times, std::vector<MediaTime>{row.asked});
    }
}

TEST_F(FootageEffectTest, PreviewAndExportKeepTheirOwnGenerators) {
    std::vector<std::shared_ptr<RecordingGenerator>> made;
    LightsEffect lights(320, 180, footage(8, testing::solidFrame(32, 18, 0, 0, 0), &made));
    Image frame = testing::solidFrame(320, 180, 1, 2, 3);
    // Interleaved calls from two timelines far apart: each generator must only move forward.
    for (int i = 0; i < 20; ++i) {
        // The two timelines stay 4 s apart while each moves on by 1/30 s a turn. A single
        // generator would be sent back 4 s by every second call; with two, each gets its own 20
        // times in rising order.
        lights.apply(frame, 5 + i / 30.0);
        lights.apply(frame, 1 + i / 30.0);
    }
    ASSERT_EQ(made.size(), 2u);
    for (const auto& g : made) {
        ASSERT_EQ(g->times.size(), 20u);
        for (size_t i = 1; i < g->times.size(); ++i)
            EXPECT_GE(g->times[i], g->times[i - 1]);
    }
}

TEST_F(FootageEffectTest, ConcurrentCallersAreServed) {
    std::vector<std::shared_ptr<RecordingGenerator>> made;
    auto frames = footage(8, testing::solidFrame(32, 18, 0, 0, 0), &made);
    SpaceEffect space(320, 180, frames);
    Image frame = testing::solidFrame(320, 180, 1, 2, 3);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        // k is copied because the loop goes on changing it; the rest is captured by reference,
        // which holds because the threads are joined before those objects go. Each thread covers
        // about 1.6 s from its own second, so neighbouring ranges overlap: the first ends at 49 /
        // 30 = 1.63, past the start of the second at 1.
        threads.emplace_back([&, k] {
            for (int i = 0; i < 50; ++i)
                space.apply(frame, k + i / 30.0);
        });
    }
    for (auto& t : threads)
        t.join();
    size_t total = 0;
    for (const auto& g : made)
        total += g->times.size();
    // Four threads with 50 calls each: every apply costs exactly one grab, even when the limit on
    // generators makes callers share them.
    EXPECT_EQ(total, 200u);
    EXPECT_LE(made.size(), FootageFrames::kMaxGenerators);
}

TEST_F(FootageEffectTest, GeneratedFootageLightsUpABlackFrame) {
    // Without injected frames the constructor takes its footage from the resource folder, which
    // the fixture has pointed at the built resources.
    SnowFilter snow(640, 360);
    ASSERT_TRUE(snow.snowAsset());
    EXPECT_NEAR(snow.duration(), 8, 0.1);
    auto out =
        testing::renderFrame(snow.apply(testing::solidFrame(640, 360, 0, 0, 0), 1.0), 640, 360);
    // Counts samples on every second column and row, 320 × 180 of them. The frame is black, so
    // whatever is brighter than 60 comes from the footage.
    int lit = 0;
    for (int y = 0; y < 360; y += 2) {
        for (int x = 0; x < 640; x += 2)
            lit += testing::pixelAt(*out, x, y)[0] > 60;
    }
    EXPECT_GT(lit, 50);
}

TEST_F(FootageEffectTest, MissingFootageLeavesTheFrameUnzoomed) {
    testing::TempDir empty;
    setResourcesDirectory(empty.path().string());
    Image frame = testing::solidFrame(320, 180, 5, 6, 7);
    // Constructed after the folder is switched, so the footage is missing from the start.
    SnowFilter snow(320, 180);
    LightsEffect lights(320, 180);
    SpaceEffect space(320, 180);
    FlareEffect flare(320, 180);
    EXPECT_EQ(flare.duration(), 0);
    // The element type is spelled out because pointers to four different classes give no common
    // type to deduce.
    for (const EffectType* e :
         std::initializer_list<const EffectType*>{&snow, &lights, &space, &flare}) {
        EXPECT_EQ(e->apply(frame, 3).node(), frame.node());
    }
}

}  // namespace
}  // namespace vantro
