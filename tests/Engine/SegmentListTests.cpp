/*
 * Checks the lookup from output time to slice index, and the output starts it rests on, against
 * hand-worked values and a plain linear search. A slice lasts its source length divided by its
 * speed, so both searches get the same speeds and source length. They must then agree on the
 * index, even exactly on a boundary.
 */
#include <gtest/gtest.h>

#include <random>

#include "Engine/SegmentList.h"

namespace vantro {
namespace {

// The walk from slice 0 over closed output intervals, first match, as the frame handler and the
// position report describe it.
std::optional<size_t> walk(const std::vector<Segment>& slices, double d, double t) {
    double start = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        double end = start + d / slices[i].speed;
        // Both ends are closed, so a shared boundary goes to the earlier slice. A negative speed
        // puts end before start and matches nothing.
        if (start <= t && t <= end)
            return i;
        start = end;
    }
    return std::nullopt;
}

std::vector<Segment> withSpeeds(std::vector<double> speeds) {
    std::vector<Segment> out;
    for (double v : speeds)
        out.push_back({v, nullptr});
    return out;
}

TEST(SegmentList, BoundaryTimesBelongToTheEarlierSlice) {
    SegmentList list(withSpeeds({1, 1, 1}), 0.5);
    EXPECT_EQ(list.sliceAtOutputTime(0.0), 0u);
    EXPECT_EQ(list.sliceAtOutputTime(0.5), 0u);
    EXPECT_EQ(list.sliceAtOutputTime(0.50001), 1u);
    EXPECT_EQ(list.sliceAtOutputTime(1.5), 2u);
    EXPECT_EQ(list.sliceAtOutputTime(1.6), std::nullopt);
    EXPECT_EQ(list.sliceAtOutputTime(-0.1), std::nullopt);
    EXPECT_EQ(SegmentList().sliceAtOutputTime(0), std::nullopt);
}

TEST(SegmentList, OutputStartsArePrefixSums) {
    // The slices last 0.1 / 0.5 = 0.2, 0.1 / 2 = 0.05 and 0.1 / 1 = 0.1, which puts the end at
    // 0.35.
    SegmentList list(withSpeeds({0.5, 2, 1}), 0.1);
    EXPECT_DOUBLE_EQ(list.outputStart(1), 0.2);
    EXPECT_DOUBLE_EQ(list.outputStart(2), 0.25);
    EXPECT_DOUBLE_EQ(list.outputDuration(), 0.35);
    EXPECT_DOUBLE_EQ(list.outputLength(1), 0.05);
}

TEST(SegmentList, BinarySearchAgreesWithTheWalk) {
    std::mt19937 rng(7);
    const double speeds[] = {0.3, 0.5, 1.0, 1.7, 2.0, 3.0};
    for (int round = 0; round < 20; ++round) {
        std::vector<double> v;
        size_t n = 1 + rng() % 200;
        for (size_t i = 0; i < n; ++i)
            v.push_back(speeds[rng() % 6]);
        auto slices = withSpeeds(v);
        double d = 12.34 / 123;
        SegmentList list(slices, d);
        // Every boundary exactly, and random times in and beyond the output.
        for (size_t i = 0; i <= n; ++i) {
            // At i == n this is the end of the output. A start differing from the walk's sum in
            // its last bit could pick the neighbouring slice.
            double t = list.outputStart(i);
            ASSERT_EQ(list.sliceAtOutputTime(t), walk(slices, d, t)) << "boundary " << i;
        }
        std::uniform_real_distribution<double> time(-0.1, list.outputDuration() + 0.1);
        for (int k = 0; k < 500; ++k) {
            double t = time(rng);
            ASSERT_EQ(list.sliceAtOutputTime(t), walk(slices, d, t)) << t;
        }
    }
}

TEST(SegmentList, OddSpeedsFallBackToTheWalk) {
    // Starts do not rise here: slice 1 runs from 0.1 back to 0, and slice 2 from 0 to infinity. So
    // 0.15 belongs to slice 2, and slice 3 is never reached.
    auto slices = withSpeeds({1, -1, 0, 1});
    SegmentList list(slices, 0.1);
    for (double t : {0.0, 0.05, 0.1, 0.15, 0.3, -0.05})
        EXPECT_EQ(list.sliceAtOutputTime(t), walk(slices, 0.1, t)) << t;
}

}  // namespace
}  // namespace vantro
