#pragma once

#include <functional>
#include <memory>

namespace vantro {

// The main thread's queue. async and asyncAfter may be called from any thread; the work always
// runs on the main thread, in order of due time, then of submission.
class MainQueue : public std::enable_shared_from_this<MainQueue> {
  public:
    using Work = std::function<void()>;
    virtual ~MainQueue() = default;
    virtual void async(Work work) = 0;
    virtual void asyncAfter(double delaySeconds, Work work) = 0;
};

// What mainQueue() hands out: it shares ownership of the queue, so a queue replaced or removed
// by another thread stays alive until the call through this handle has returned.
class MainQueueRef {
  public:
    explicit MainQueueRef(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {}
    void async(MainQueue::Work work) const { queue_->async(std::move(work)); }
    void asyncAfter(double delaySeconds, MainQueue::Work work) const {
        queue_->asyncAfter(delaySeconds, std::move(work));
    }
    MainQueue& operator*() const { return *queue_; }
    MainQueue* operator->() const { return queue_.get(); }
    const std::shared_ptr<MainQueue>& shared() const { return queue_; }

  private:
    std::shared_ptr<MainQueue> queue_;
};

// The process's main queue, as the platform's DispatchQueue.main. The app installs the event-loop
// queue at start, tests a manual one. Without one installed, work is dropped with a console line.
// Keep the handle only for the call: a queue installed later is not seen through an old one.
MainQueueRef mainQueue();
void setMainQueue(std::shared_ptr<MainQueue> queue);

}  // namespace vantro
