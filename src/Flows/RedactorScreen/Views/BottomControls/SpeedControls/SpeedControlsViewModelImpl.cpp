#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"

#include "Core/RedactorMediator.h"
#include "Platform/Haptics.h"

namespace vantro {

SpeedControlsViewModelImpl::SpeedControlsViewModelImpl(
    std::shared_ptr<RedactorMediator> redactorMediator, std::shared_ptr<Haptics> haptics)
    : redactorMediator_(std::move(redactorMediator)),
      haptics_(haptics ? std::move(haptics) : vantro::haptics()) {
    // The model is not held by a shared pointer, so its lifetime token stands for it.
    redactorMediator_->videoAsset.bind(lifetime_, true, {kInitial, kNew},
                                       [this](const std::shared_ptr<Asset>& asset, auto) {
                                           if (!asset)
                                               reset();
                                       });
}

// The two slopes meet at 1: 0.25 gives 0.65 and 0.75 gives 2. The input is not clamped.
double SpeedControlsViewModelImpl::speedFactor(double v) {
    if (v < 0.5)
        return 1.4 * v + 0.3;
    if (v == 0.5)
        return 1.0;
    return 4 * (v - 0.5) + 1;
}

bool SpeedControlsViewModelImpl::isInHapticWindow(double v) {
    if (v < 0.02 || v > 0.98)
        return true;
    if (v < 0.5 ? v > 0.48 : v < 0.52)
        return true;
    struct Window {
        double low, high;
    };
    static constexpr Window windows[] = {{0.115, 0.145}, {0.23, 0.27}, {0.355, 0.395},
                                         {0.615, 0.645}, {0.73, 0.77}, {0.855, 0.895}};
    for (const auto& w : windows) {
        if (v > w.low && v < w.high)
            return true;
    }
    return false;
}

void SpeedControlsViewModelImpl::reset() {
    radianAngle_ = 0.0;
    whiteCircleCenter_ = QPointF(0, 0);
    // Before the slider is moved back: the slider reports where it now stands, and that stays.
    currentSliderValue_ = 0;
    newSliderValue_ = 0.35;
}

void SpeedControlsViewModelImpl::sliderValueChanged(double angle, double value) {
    // After a tap the value must move more than 0.05 away before the next: a tap at 0.25 rearms
    // only below 0.20 or above 0.30, which stops jitter inside a window from buzzing. The rearming
    // report itself does not tap.
    if (!shouldHaptic_) {
        if (value > hapticValue_ + 0.05 || value < hapticValue_ - 0.05)
            shouldHaptic_ = true;
    } else if (isInHapticWindow(value)) {
        hapticValue_ = value;
        shouldHaptic_ = false;
        haptics_->makeLightImpact()->impactOccurred();
    }
    // Both bounds count as centre, so 0.45 and 0.55 are stored as 0.5 and give a rate of exactly
    // 1.
    if (value >= centerRangeLow_ && value <= centerRangeHigh_) {
        radianAngle_ = centerRadian_;
        value = centerFraction_;
    } else {
        radianAngle_ = angle;
    }
    currentSliderValue_ = value;
}

void SpeedControlsViewModelImpl::beginSpeedApplying() {
    redactorMediator_->startSpeedApplying = std::optional<double>(speedFactor(currentSliderValue_));
}

void SpeedControlsViewModelImpl::finishSpeedApplying() {
    redactorMediator_->endSpeedApplying = std::optional<double>(speedFactor(currentSliderValue_));
}

}  // namespace vantro
