#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/LatestWorker.h"

namespace vantro {
namespace {

// A gate the test opens; jobs wait on it.
class Gate {
  public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitOpen(std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

std::string threadName() {
    std::ifstream in("/proc/thread-self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Requests made while a job runs: the running one is told to stop, only the newest waiting one
// runs after it, all on the one named thread, one at a time.
TEST(LatestWorker, ANewRequestCancelsTheRunningJobAndReplacesTheWaitingOne) {
    std::mutex mutex;
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    std::atomic<bool> firstSawCancel{false};
    std::atomic<int> running{0}, overlapped{0};
    Gate started, posted, finished;
    {
        LatestWorker worker("test worker");
        auto job = [&](std::string name) {
            return [&, name](const std::atomic<bool>& cancelled) {
                if (running.fetch_add(1) > 0)
                    ++overlapped;
                {
                    std::lock_guard lock(mutex);
                    ran.push_back(name + "@" + threadName());
                    threads.push_back(std::this_thread::get_id());
                }
                if (name == "first") {
                    started.open();
                    while (!cancelled)
                        std::this_thread::yield();
                    firstSawCancel = true;
                    posted.waitOpen();  // both later requests are in before this one ends
                }
                running.fetch_sub(1);
                if (name == "third")
                    finished.open();
            };
        };
        worker.replace(job("first"));
        ASSERT_TRUE(started.waitOpen());
        worker.replace(job("second"));  // replaced before it starts
        worker.replace(job("third"));
        posted.open();
        ASSERT_TRUE(finished.waitOpen());
    }
    EXPECT_TRUE(firstSawCancel);
    EXPECT_EQ(overlapped.load(), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first@test worker", "third@test worker"}));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], threads[1]);
}

// Ending the worker cancels the running job, drops the waiting one and joins its thread.
TEST(LatestWorker, EndingCancelsWaitsForTheRunningJobAndDropsTheRest) {
    std::atomic<bool> ended{false};
    Gate started;
    {
        LatestWorker worker("test worker");
        worker.replace([&](const std::atomic<bool>& cancelled) {
            started.open();
            while (!cancelled)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = true;
        });
        ASSERT_TRUE(started.waitOpen());
    }
    EXPECT_TRUE(ended);  // joined, not abandoned
    {
        LatestWorker idle("test worker");  // never asked: no thread to end
    }
}

}  // namespace
}  // namespace vantro
