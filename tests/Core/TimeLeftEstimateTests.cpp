#include <gtest/gtest.h>

#include "Core/TimeLeftEstimate.h"

namespace vantro {
namespace {

TEST(TimeLeftEstimate, FollowsTheRateOfTheLastSeconds) {
    TimeLeftEstimate estimate(5.0);
    EXPECT_FALSE(estimate.secondsLeft());
    estimate.add(0.0, 0.0);
    EXPECT_FALSE(estimate.secondsLeft());  // one sample has no rate
    estimate.add(0.2, 0.01);
    EXPECT_FALSE(estimate.secondsLeft());  // too short a stretch to measure
    // 2 % a second: 40 % done at 20 s leaves 30 s.
    for (int s = 1; s <= 20; ++s)
        estimate.add(s, 0.02 * s);
    ASSERT_TRUE(estimate.secondsLeft());
    EXPECT_NEAR(*estimate.secondsLeft(), 30.0, 1e-9);
    // Then twice as fast: after five seconds only the new rate counts.
    for (int s = 21; s <= 25; ++s)
        estimate.add(s, 0.4 + 0.04 * (s - 20));
    EXPECT_NEAR(*estimate.secondsLeft(), 10.0, 1e-9);
}

TEST(TimeLeftEstimate, StandingStillOrStartingAgainKnowsNothing) {
    TimeLeftEstimate estimate(5.0);
    for (int s = 0; s <= 3; ++s)
        estimate.add(s, 0.3);
    EXPECT_FALSE(estimate.secondsLeft());
    estimate.add(4, 0.5);
    EXPECT_TRUE(estimate.secondsLeft());
    estimate.add(5, 0.1);  // a new piece of work
    EXPECT_FALSE(estimate.secondsLeft());
    estimate.add(6, 1.0);
    EXPECT_NEAR(*estimate.secondsLeft(), 0.0, 1e-9);
}

}  // namespace
}  // namespace vantro
