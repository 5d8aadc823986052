#pragma once

#include "Core/MainQueue.h"

namespace vantro {

// The main queue on the Qt event loop of the thread that created the QCoreApplication.
class QtMainQueue final : public MainQueue {
  public:
    void async(Work work) override;
    void asyncAfter(double delaySeconds, Work work) override;
};

}  // namespace vantro
