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

std::shared_ptr<MainQueue>& slot() {
    static std::shared_ptr<MainQueue> queue = std::make_shared<NoMainQueue>();
    return queue;
}

}  // namespace

MainQueue& mainQueue() {
    return *std::atomic_load(&slot());
}

void setMainQueue(std::shared_ptr<MainQueue> queue) {
    if (!queue)
        queue = std::make_shared<NoMainQueue>();
    std::atomic_store(&slot(), std::move(queue));
}

}  // namespace vantro
