#pragma once

#include <QPointF>

#include <memory>

#include "Core/Observable.h"

namespace vantro {

class RedactorMediator;

// What the speed dial's views share: the arc's angle, the white dot's centre, the value the
// slider is to move to, and the operations the slider and the apply button call. Main thread.
class SpeedControlsViewModel {
  public:
    virtual ~SpeedControlsViewModel() = default;

    // Radians from the top of the dial to the thumb, clockwise positive; 0 in the centre band.
    virtual Observable<double>& radianAngle() = 0;
    // The tip of the coloured band in the dial's coordinates, written by the band as it draws.
    virtual Observable<QPointF>& whiteCircleCenter() = 0;
    virtual Observable<double>& newSliderValue() = 0;
    virtual const std::shared_ptr<RedactorMediator>& redactorMediator() const = 0;

    // ANGLE: thumb angle relative to the top (radians, clockwise); VALUE: 0 left … 1 right.
    virtual void sliderValueChanged(double angle, double value) = 0;
    virtual void beginSpeedApplying() = 0;
    virtual void finishSpeedApplying() = 0;
};

}  // namespace vantro
