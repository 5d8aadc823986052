#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vantro {

// One named worker thread for work where only the newest request matters (the thumbnails of
// the video just opened, the effects for its frame size): a new request replaces the one still
// waiting and cancels the one running. The thread starts with the first request and is joined
// when the worker ends; a job checks its cancel flag between steps so that the end comes soon.
class LatestWorker {
  public:
    using Job = std::function<void(const std::atomic<bool>& cancelled)>;

    explicit LatestWorker(std::string threadName);
    ~LatestWorker();
    LatestWorker(const LatestWorker&) = delete;
    LatestWorker& operator=(const LatestWorker&) = delete;

    // Any thread.
    void replace(Job job);
    // Any thread: cancels the running job and drops the waiting one.
    void cancel();

  private:
    void run(const std::stop_token& stop);

    const std::string threadName_;
    // Guards everything below; no job runs under it.
    std::mutex mutex_;
    std::condition_variable_any wake_;
    Job waiting_;
    std::shared_ptr<std::atomic<bool>> runningCancelled_;
    std::jthread thread_;
};

}  // namespace vantro
