#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "Core/ThreadPriority.h"

namespace vantro {
namespace {

int niceOfThisThread() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

TEST(ThreadPriority, ABackgroundThreadDropsOnceAndLeavesTheOthersAlone) {
    const int main = niceOfThisThread();
    const int lowered = std::min(19, main + kBackgroundNiceness);
    int worker = 0, again = 0, child = 0, sibling = 0;
    std::thread([&] {
        lowerThisThreadsPriority();
        worker = niceOfThisThread();
        lowerThisThreadsPriority();
        again = niceOfThisThread();
        // A thread it starts inherits the drop; lowering it as well takes no second step.
        std::thread([&] {
            lowerThisThreadsPriority();
            child = niceOfThisThread();
        }).join();
    }).join();
    std::thread([&] { sibling = niceOfThisThread(); }).join();
    EXPECT_EQ(worker, lowered);
    EXPECT_EQ(again, lowered);
    EXPECT_EQ(child, lowered);
    EXPECT_EQ(sibling, main);  // the main thread's own value, and so its next threads'
    EXPECT_EQ(niceOfThisThread(), main);
}

}  // namespace
}  // namespace vantro
