#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vantro {

class ProgressObservation;

// The fraction of a resource request done so far, observable from any thread. The download side
// sets it from its own thread; observers run on that thread, outside any lock.
class ResourceProgress {
  public:
    using Handler = std::function<void(ProgressObservation& observation, double fraction)>;

    double fractionCompleted() const { return fraction_.load(); }

    // Every later change is reported to the handler until the returned observation is invalidated
    // or released. Any thread.
    std::shared_ptr<ProgressObservation> observeFractionCompleted(Handler handler);

    // Stores the fraction and reports it to the live observations. Any thread; one writer at a
    // time.
    void setFractionCompleted(double fraction);

  private:
    std::atomic<double> fraction_{0.0};
    std::mutex mutex_;
    std::vector<std::weak_ptr<ProgressObservation>> observations_;
};

// One observation of a progress; invalidating it (from any thread, also from inside its own
// handler) stops further reports.
class ProgressObservation {
  public:
    explicit ProgressObservation(ResourceProgress::Handler handler)
        : handler_(std::move(handler)) {}
    void invalidate() { valid_.store(false); }
    bool isValid() const { return valid_.load(); }

  private:
    friend class ResourceProgress;
    ResourceProgress::Handler handler_;
    std::atomic<bool> valid_{true};
};

inline std::shared_ptr<ProgressObservation> ResourceProgress::observeFractionCompleted(
    Handler handler) {
    auto observation = std::make_shared<ProgressObservation>(std::move(handler));
    std::lock_guard lock(mutex_);
    observations_.push_back(observation);
    return observation;
}

inline void ResourceProgress::setFractionCompleted(double fraction) {
    fraction_.store(fraction);
    std::vector<std::shared_ptr<ProgressObservation>> live;
    {
        std::lock_guard lock(mutex_);
        std::vector<std::weak_ptr<ProgressObservation>> kept;
        for (auto& weak : observations_) {
            if (auto o = weak.lock(); o && o->isValid()) {
                live.push_back(o);
                kept.push_back(weak);
            }
        }
        observations_ = std::move(kept);
    }
    for (auto& o : live) {
        if (o->isValid())
            o->handler_(*o, fraction);
    }
}

}  // namespace vantro
