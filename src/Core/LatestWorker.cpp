#include "Core/LatestWorker.h"

#include <utility>

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"

namespace vantro {

LatestWorker::LatestWorker(std::string threadName) : threadName_(std::move(threadName)) {}

LatestWorker::~LatestWorker() {
    cancel();
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void LatestWorker::replace(Job job) {
    std::lock_guard lock(mutex_);
    if (runningCancelled_)
        *runningCancelled_ = true;
    waiting_ = std::move(job);
    if (!thread_.joinable())
        thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    wake_.notify_one();
}

void LatestWorker::cancel() {
    std::lock_guard lock(mutex_);
    if (runningCancelled_)
        *runningCancelled_ = true;
    waiting_ = nullptr;
}

void LatestWorker::run(const std::stop_token& stop) {
    nameThisThread(threadName_.c_str());
    lowerThisThreadsPriority();
    for (;;) {
        Job job;
        std::shared_ptr<std::atomic<bool>> cancelled;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return static_cast<bool>(waiting_); }))
                return;
            job = std::exchange(waiting_, nullptr);
            cancelled = std::make_shared<std::atomic<bool>>(false);
            runningCancelled_ = cancelled;
        }
        job(*cancelled);
        std::lock_guard lock(mutex_);
        if (runningCancelled_ == cancelled)
            runningCancelled_.reset();
    }
}

}  // namespace vantro
