/*
 * Keeps submitted work in an unsorted list, each item stamped with a due time on the virtual clock
 * and a submission number. Draining picks one item at a time under the mutex and calls it after
 * the mutex is released, so running work may itself queue more work or read the clock.
 */
#include "Core/ManualMainQueue.h"

#include <algorithm>

namespace vantro {

void ManualMainQueue::async(Work work) {
    asyncAfter(0, std::move(work));
}

void ManualMainQueue::asyncAfter(double delaySeconds, Work work) {
    std::lock_guard lock(mutex_);
    // A negative delay counts as zero, so no item is ever due before the moment it was submitted.
    items_.push_back({now_ + std::max(0.0, delaySeconds), nextOrder_++, std::move(work)});
}

bool ManualMainQueue::popDue(Work& work) {
    std::lock_guard lock(mutex_);
    auto best = items_.end();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->due > now_)
            continue;
        if (best == items_.end() || it->due < best->due ||
            (it->due == best->due && it->order < best->order)) {
            best = it;
        }
    }
    if (best == items_.end())
        return false;
    work = std::move(best->work);
    items_.erase(best);
    return true;
}

int ManualMainQueue::runPending() {
    int count = 0;
    Work work;
    while (popDue(work)) {
        work();
        ++count;
    }
    return count;
}

int ManualMainQueue::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(0.0, seconds);
    }
    int count = runPending();
    // Stops at each due time on the way: with items due at 1 and 3, advance(2) from 0 runs the
    // first with now() at 1, then ends at 2.
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            double next = target;
            for (auto& item : items_) {
                if (item.due > now_)
                    next = std::min(next, item.due);
            }
            now_ = next;
        }
        count += runPending();
        std::lock_guard lock(mutex_);
        if (now_ >= target)
            return count;
    }
}

double ManualMainQueue::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

size_t ManualMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace vantro
