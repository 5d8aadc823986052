#pragma once

#include <atomic>
#include <memory>

namespace vantro {

// A light impact of the device's haptic engine, as a detent of the speed dial plays it. Made anew
// for every tap, like the phone's impact-feedback generator. Main thread.
class ImpactFeedbackGenerator {
  public:
    virtual ~ImpactFeedbackGenerator() = default;
    virtual void impactOccurred() = 0;
};

// Where impact generators come from. The desktop has no haptic engine: its generator only counts
// the taps (shown nowhere, so the preview's picture and sound are never disturbed).
class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual std::unique_ptr<ImpactFeedbackGenerator> makeLightImpact() = 0;
};

class DesktopHaptics final : public Haptics {
  public:
    std::unique_ptr<ImpactFeedbackGenerator> makeLightImpact() override;
    long taps() const { return taps_.load(); }

  private:
    std::atomic<long> taps_{0};
};

// The process's haptic engine (a DesktopHaptics until another is installed).
std::shared_ptr<Haptics> haptics();
void setHaptics(std::shared_ptr<Haptics> engine);

}  // namespace vantro
