#pragma once

#include "Core/Lifetime.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModel.h"

namespace vantro {

class Haptics;

class SpeedControlsViewModelImpl final : public SpeedControlsViewModel {
  public:
    // Taps go to HAPTICS (the process's engine when null).
    explicit SpeedControlsViewModelImpl(std::shared_ptr<RedactorMediator> redactorMediator,
                                        std::shared_ptr<Haptics> haptics = nullptr);

    Observable<double>& radianAngle() override { return radianAngle_; }
    Observable<QPointF>& whiteCircleCenter() override { return whiteCircleCenter_; }
    Observable<double>& newSliderValue() override { return newSliderValue_; }
    const std::shared_ptr<RedactorMediator>& redactorMediator() const override {
        return redactorMediator_;
    }

    void sliderValueChanged(double angle, double value) override;
    void beginSpeedApplying() override;
    void finishSpeedApplying() override;

    double currentSliderValue() const { return currentSliderValue_; }
    bool shouldHaptic() const { return shouldHaptic_; }

    // The playback-rate multiplier for a slider value: 0.3 at the left end, 1 at the top, 3 at
    // the right end (slopes 1.4 and 4).
    static double speedFactor(double sliderValue);
    // Whether the raw slider value lies strictly inside one of the nine detent windows.
    static bool isInHapticWindow(double value);

  private:
    void reset();

    Observable<double> radianAngle_{0.0};
    Observable<QPointF> whiteCircleCenter_{QPointF(0, 0)};
    Observable<double> newSliderValue_{0.35};
    double currentSliderValue_ = 0;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    const double centerRangeLow_ = 0.45;
    const double centerRangeHigh_ = 0.55;
    const double centerRadian_ = 0;
    const double centerFraction_ = 0.5;
    double hapticValue_ = 0;
    bool shouldHaptic_ = true;
    std::shared_ptr<Haptics> haptics_;
    Lifetime lifetime_;
};

}  // namespace vantro
