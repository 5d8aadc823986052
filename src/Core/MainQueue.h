#pragma once

#include <functional>
#include <memory>

namespace vantro {

// The main thread's queue. async and asyncAfter may be called from any thread; the work always
// runs on the main thread, in order of due time, then of submission.
class MainQueue {
  public:
    using Work = std::function<void()>;
    virtual ~MainQueue() = default;
    virtual void async(Work work) = 0;
    virtual void asyncAfter(double delaySeconds, Work work) = 0;
};

// The process's main queue, as the platform's DispatchQueue.main. The app installs the event-loop
// queue at start, tests a manual one. Without one installed, work is dropped with a console line.
MainQueue& mainQueue();
void setMainQueue(std::shared_ptr<MainQueue> queue);

}  // namespace vantro
