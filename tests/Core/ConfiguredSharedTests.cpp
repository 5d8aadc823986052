/*
 * Pins down when a slot builds its shared instance and from which configuration. A counting
 * factory goes into each slot, the tests call configure() and shared() in a chosen order, then
 * compare the build count, the config kept in the instance and pointer identity. The order decides
 * the result: before the first shared() a new configuration just replaces the pending one, while
 * after it the slot's LateConfiguration decides.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/ConfiguredShared.h"

namespace vantro {
namespace {

// What the instance was built from, and which build it was.
struct Built {
    std::string config;
    int build;
};

using Slot = ConfiguredShared<Built, std::string>;

// The counter sits behind a shared_ptr that the factory lambda copies, so the test reads through
// `builds` the same count the factory raises. `++*builds` yields the new value, so the first
// instance carries build 1.
struct Counted {
    std::shared_ptr<std::atomic<int>> builds = std::make_shared<std::atomic<int>>(0);
    Slot::Make make() const {
        return [builds = builds](const std::string& config) {
            return std::make_shared<Built>(Built{config, ++*builds});
        };
    }
};

TEST(ConfiguredShared, BuildsOnceFromTheConfigurationGivenBeforeFirstUse) {
    for (auto late :
         {Slot::LateConfiguration::replacesInstance, Slot::LateConfiguration::isRefused}) {
        Counted counted;
        Slot slot(late, counted.make());
        EXPECT_TRUE(slot.configure("first"));
        EXPECT_TRUE(slot.configure("second"));  // nothing was built yet: the last one holds
        EXPECT_EQ(*counted.builds, 0);
        auto one = slot.shared();
        EXPECT_EQ(one->config, "second");
        EXPECT_EQ(slot.shared(), one);
        EXPECT_EQ(*counted.builds, 1);
    }
}

TEST(ConfiguredShared, WithoutConfigurationTheBuildGetsEmptyParts) {
    Counted counted;
    Slot slot(Slot::LateConfiguration::isRefused, counted.make());
    EXPECT_EQ(slot.shared()->config, "");
}

TEST(ConfiguredShared, ALateConfigurationReplacesOrIsRefusedAsTheOwnerChose) {
    struct Case {
        Slot::LateConfiguration late;
        bool accepted;
        std::string nextConfig;
        int builds;
    };
    const std::vector<Case> cases{
        {Slot::LateConfiguration::replacesInstance, true, "late", 2},
        {Slot::LateConfiguration::isRefused, false, "early", 1},
    };
    // With replacesInstance, "early" is build 1 and "late" build 2, so the second pointer differs.
    // With isRefused, configure() returns false and the second shared() returns the first
    // instance, leaving the count at 1.
    for (const auto& c : cases) {
        Counted counted;
        Slot slot(c.late, counted.make());
        slot.configure("early");
        auto held = slot.shared();
        EXPECT_EQ(slot.configure("late"), c.accepted);
        auto next = slot.shared();
        EXPECT_EQ(next->config, c.nextConfig);
        EXPECT_EQ(*counted.builds, c.builds);
        EXPECT_EQ(held->config, "early");  // a holder keeps what it had
        EXPECT_EQ(next == held, !c.accepted);
    }
}

TEST(ConfiguredShared, FirstUsesFromManyThreadsShareOneInstance) {
    Counted counted;
    Slot slot(Slot::LateConfiguration::isRefused, counted.make());
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<Built>> seen(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Spinning until `go` makes the first shared() calls overlap. Each thread writes its
            // own element of the presized vector, so `seen` needs no lock.
            while (!go.load())
                std::this_thread::yield();
            seen[t] = slot.shared();
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(*counted.builds, 1);
    for (const auto& s : seen)
        EXPECT_EQ(s, seen[0]);
}

}  // namespace
}  // namespace vantro
