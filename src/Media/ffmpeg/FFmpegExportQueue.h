#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace vantro::ff {

// A bounded hand-over between two export threads. push waits while full, so nothing is dropped;
// abort wakes both sides for good, and a stage's stop request wakes the wait of its own thread.
template <typename T>
class ExportQueue {
  public:
    explicit ExportQueue(size_t capacity) : capacity_(capacity) {}

    // False when the queue was aborted or the stage asked to stop.
    bool push(T value, std::stop_token stop = {}) {
        std::unique_lock lock(mutex_);
        if (!notFull_.wait(lock, stop, [&] { return aborted_ || items_.size() < capacity_; }) ||
            aborted_)
            return false;
        items_.push_back(std::move(value));
        notEmpty_.notify_one();
        return true;
    }
    // Nothing once closed and empty, aborted, or the stage asked to stop.
    std::optional<T> pop(std::stop_token stop = {}) {
        std::unique_lock lock(mutex_);
        if (!notEmpty_.wait(lock, stop, [&] { return aborted_ || closed_ || !items_.empty(); }) ||
            aborted_ || items_.empty())
            return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return value;
    }
    // No more items will come; what is queued can still be taken.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
    }
    void abort() {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        items_.clear();
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

  private:
    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any notFull_, notEmpty_;
    std::deque<T> items_;
    bool closed_ = false;
    bool aborted_ = false;
};

}  // namespace vantro::ff
