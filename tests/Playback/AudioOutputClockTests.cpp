#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "Media/AudioOutputClock.h"

// The smoothed device clock on a test clock: nanoseconds given by the test, a device whose
// reports the test writes.

namespace vantro {
namespace {

constexpr int kRate = 48000;
constexpr int64_t kMs = 1000000;
constexpr int64_t kLots = int64_t{1} << 40;  // handed over: never the limit unless a test says

int64_t framesOf(double seconds) {
    return static_cast<int64_t>(seconds * kRate);
}

TEST(AudioOutputClock, RunsOnMonotonicTimeBetweenReportsAndStandsStillWhenStopped) {
    AudioOutputClock clock(kRate);
    clock.setRunning(true, 0);
    clock.report(0, kLots, 0);
    EXPECT_EQ(clock.heardAt(10 * kMs), framesOf(0.010));
    EXPECT_EQ(clock.heardAt(19 * kMs), framesOf(0.019));
    clock.setRunning(false, 20 * kMs);
    EXPECT_EQ(clock.heardAt(500 * kMs), framesOf(0.020));
    clock.setRunning(true, 500 * kMs);
    EXPECT_EQ(clock.heardAt(510 * kMs), framesOf(0.030));
}

// A device whose reports are off by `offset` from what the clock runs: a small offset is worked
// off gently (no step at a report, gone within a few seconds); a large one ahead is taken at once;
// one behind is waited for, never run backwards.
TEST(AudioOutputClock, WorksOffAReportsDifferenceWithoutJumpingBack) {
    struct Case {
        double offsetSeconds;
        bool jumps;
    };
    const Case cases[] = {{0.001, false},  {-0.001, false}, {0.004, false},
                          {-0.004, false}, {0.3, true},     {-0.3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetSeconds);
        AudioOutputClock clock(kRate);
        clock.setRunning(true, 0);
        clock.report(0, kLots, 0);
        const int64_t offset = framesOf(c.offsetSeconds);
        int64_t previous = clock.heardAt(0);
        int64_t largestStep = 0;
        // Reports every 20 ms for six seconds from a device `offset` away from the clock.
        for (int64_t t = 20 * kMs; t <= 6000 * kMs; t += 20 * kMs) {
            const int64_t before = clock.heardAt(t);
            clock.report(std::max<int64_t>(0, framesOf(t * 1e-9) + offset), kLots, t);
            const int64_t after = clock.heardAt(t);
            EXPECT_GE(before, previous);
            EXPECT_GE(after, before);
            largestStep = std::max(largestStep, after - before);
            previous = after;
        }
        const int64_t error = clock.heardAt(6000 * kMs) - (framesOf(6.0) + offset);
        if (c.jumps) {
            EXPECT_GE(largestStep, offset - framesOf(0.001));
        } else {
            EXPECT_LE(largestStep, 1) << "a small difference never steps the clock";
        }
        EXPECT_LE(std::abs(error), framesOf(0.0005)) << "the difference is gone";
    }
}

TEST(AudioOutputClock, NeverPassesWhatWasHandedOver) {
    AudioOutputClock clock(kRate);
    clock.setRunning(true, 0);
    clock.report(0, 960, 0);
    EXPECT_EQ(clock.heardAt(10 * kMs), 480);
    EXPECT_EQ(clock.heardAt(100 * kMs), 960) << "the device ran dry: the clock waits";
    clock.report(960, 1920, 100 * kMs);
    EXPECT_EQ(clock.heardAt(100 * kMs), 960);
    EXPECT_GT(clock.heardAt(110 * kMs), 960);
}

}  // namespace
}  // namespace vantro
