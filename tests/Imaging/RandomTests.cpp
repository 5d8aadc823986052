/*
 * Checks the shared random generator for repeatability, range and use from several threads.
 * Seeding restarts its sequence, so a test that compares draws has to seed right before each run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Imaging/Random.h"

namespace vantro {
namespace {

TEST(RandomTest, SeededDrawsRepeatAndStayInTheHalfOpenRange) {
    seedRandom(42);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(randomUniform(10, 100));
    seedRandom(42);
    double low = 100, high = 10, sum = 0;
    for (int i = 0; i < 1000; ++i) {
        double v = randomUniform(10, 100);
        EXPECT_EQ(v, first[i]);
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 100);
        low = std::min(low, v);
        high = std::max(high, v);
        sum += v;
    }
    // With 1000 draws over a span of 90 the ends are all but certain to be approached, and the
    // mean strays by about 0.8, well under the tolerance of 4.
    EXPECT_LT(low, 12);
    EXPECT_GT(high, 98);
    EXPECT_NEAR(sum / 1000, 55, 4);
    // The range holds a single double, 1.0, so a result rounded up to the bound would fail here.
    EXPECT_LT(randomUniform(1, std::nextafter(1.0, 2.0)), std::nextafter(1.0, 2.0));
}

TEST(RandomTest, DegenerateRangesGiveTheLowerBound) {
    EXPECT_EQ(randomUniform(5, 5), 5);
    EXPECT_EQ(randomUniform(5, 1), 5);
    EXPECT_TRUE(std::isnan(randomUniform(NAN, 1)));
    EXPECT_EQ(randomUniform(0, INFINITY), 0);
}

TEST(RandomTest, ConcurrentDrawsAreSafe) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the totals are read after the joins, so the test
    // adds no data race of its own.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                double v = randomUniform(0, 25);
                // The negated form also counts a NaN as bad.
                bad[t] += !(v >= 0 && v < 25);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int b : bad)
        EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace vantro
