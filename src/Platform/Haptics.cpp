/*
 * Keeps one process-wide Haptics object behind a mutex, built as a DesktopHaptics on first use,
 * whose generators add to its shared tap counter.
 */
#include "Platform/Haptics.h"

#include <mutex>

namespace vantro {

namespace {

class CountingImpact final : public ImpactFeedbackGenerator {
  public:
    explicit CountingImpact(std::atomic<long>& taps) : taps_(taps) {}
    void impactOccurred() override { ++taps_; }

  private:
    // Refers to the counter inside DesktopHaptics, so a generator must not outlive the object that
    // made it.
    std::atomic<long>& taps_;
};

std::mutex& engineMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Haptics>& engine() {
    static std::shared_ptr<Haptics> e = std::make_shared<DesktopHaptics>();
    return e;
}

}  // namespace

std::unique_ptr<ImpactFeedbackGenerator> DesktopHaptics::makeLightImpact() {
    return std::make_unique<CountingImpact>(taps_);
}

std::shared_ptr<Haptics> haptics() {
    std::lock_guard lock(engineMutex());
    // Returns a copy of the pointer, so an engine in use survives being replaced.
    return engine();
}

void setHaptics(std::shared_ptr<Haptics> replacement) {
    std::lock_guard lock(engineMutex());
    // Null installs a new DesktopHaptics, whose count starts at zero.
    engine() = replacement ? std::move(replacement) : std::make_shared<DesktopHaptics>();
}

}  // namespace vantro
