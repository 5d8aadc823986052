#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "App/QuitSignals.h"
#include "support/QtTestApp.h"

namespace vantro {
namespace {

// A stop request reaches the main thread's event loop as a call, and the process lives on to
// close its window: for a terminal that closes (SIGHUP) as for SIGTERM and Ctrl-C.
TEST(QuitSignals, EachStopRequestReachesTheEventLoopInsteadOfEndingTheProcess) {
    test::qtTestApp();
    std::vector<int> heard;
    {
        QuitSignals quit([&heard](int signal) { heard.push_back(signal); });
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_TRUE(test::waitUntil([&] { return !heard.empty() && heard.back() == signal; }))
                << signal;
        }
    }
    EXPECT_EQ(heard, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
    // Gone with the object: the previous dispositions are back.
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace vantro
