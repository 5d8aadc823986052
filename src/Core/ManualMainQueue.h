#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "Core/MainQueue.h"

namespace vantro {

// A main queue for tests: nothing runs until the test drains it; delays use a virtual clock.
class ManualMainQueue final : public MainQueue {
  public:
    void async(Work work) override;
    void asyncAfter(double delaySeconds, Work work) override;

    // Runs everything due now, including work queued while running. Returns how many ran.
    int runPending();
    // Moves the virtual clock forward, running work as it falls due.
    int advance(double seconds);
    double now() const;
    size_t pendingCount() const;

  private:
    struct Item {
        double due;
        uint64_t order;
        Work work;
    };
    bool popDue(Work& work);

    mutable std::mutex mutex_;
    std::vector<Item> items_;
    double now_ = 0;
    uint64_t nextOrder_ = 0;
};

}  // namespace vantro
