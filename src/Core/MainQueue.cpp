#include "Core/MainQueue.h"

#include <atomic>

#include "Core/Console.h"

namespace vantro {
namespace {

class NoMainQueue final : public MainQueue {
  public:
    void async(Work) override { consoleLog("main queue: no queue installed, work dropped"); }
    void asyncAfter(double, Work) override { async(nullptr); }
};

// Never destroyed: a worker that posts while the process exits finds the empty queue, not freed
// memory.
std::shared_ptr<MainQueue>& slot() {
    static auto* queue = new std::shared_ptr<MainQueue>(std::make_shared<NoMainQueue>());
    return *queue;
}

}  // namespace

MainQueueRef mainQueue() {
    return MainQueueRef(std::atomic_load(&slot()));
}

void setMainQueue(std::shared_ptr<MainQueue> queue) {
    if (!queue)
        queue = std::make_shared<NoMainQueue>();
    std::atomic_store(&slot(), std::move(queue));
}

}  // namespace vantro
