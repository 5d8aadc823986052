#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"

namespace vantro {
namespace {

TEST(MainQueue, AHandleKeepsItsQueueAliveAfterTheQueueWasReplaced) {
    auto queue = std::make_shared<ManualMainQueue>();
    std::weak_ptr<ManualMainQueue> watch = queue;
    setMainQueue(queue);
    queue.reset();
    {
        auto handle = mainQueue();
        setMainQueue(nullptr);
        ASSERT_FALSE(watch.expired());
        handle.async([] {});
        EXPECT_EQ(watch.lock()->pendingCount(), 1u);
    }
    EXPECT_TRUE(watch.expired());
}

// Workers post while the main thread keeps installing and removing queues, as at the end of a
// run: every piece of work lands in some queue or is dropped with its console line, and nothing
// touches a queue that is gone.
TEST(MainQueue, WorkersPostingWhileQueuesAreTornDown) {
    std::atomic<int> dropped{0};
    setConsoleSink([&](std::string_view) { ++dropped; });
    constexpr int kWorkers = 4;
    constexpr int kPosts = 5000;
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kPosts; ++i)
                mainQueue().async([] {});
        });
    std::vector<std::shared_ptr<ManualMainQueue>> queues;
    go = true;
    for (int round = 0; round < 200; ++round) {
        queues.push_back(std::make_shared<ManualMainQueue>());
        setMainQueue(queues.back());
        std::this_thread::yield();
        setMainQueue(nullptr);
    }
    for (auto& t : workers)
        t.join();
    setConsoleSink({});
    size_t queued = 0;
    for (const auto& queue : queues)
        queued += queue->pendingCount();
    EXPECT_EQ(queued + static_cast<size_t>(dropped.load()), size_t{kWorkers * kPosts});
}

}  // namespace
}  // namespace vantro
