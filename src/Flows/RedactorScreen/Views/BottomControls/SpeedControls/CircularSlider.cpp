#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Flows/Common/Accessibility.h"

namespace vantro {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSpanDegrees =
    CircularSlider::maximumAngleDegrees - CircularSlider::minimumAngleDegrees;
}  // namespace

CircularSlider::CircularSlider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRingShape", "circle");
    Accessibility::setRole(this, QAccessible::Slider, tr("Speed"));
}

void CircularSlider::setValueText(const QString& text) {
    if (text == valueText_)
        return;
    valueText_ = text;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, value_);
        QAccessible::updateAccessibility(&change);
    }
}

void CircularSlider::setValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
}

double CircularSlider::thumbAngle() const {
    // Value 0.5 is −20 + 110 = 90°, which with the added π gives 3π/2, the top. Value 1 gives
    // 380°, past a full turn and not wrapped.
    return kPi + (minimumAngleDegrees + kSpanDegrees * value_) * kPi / 180;
}

double CircularSlider::valueAt(QPointF point) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    // Subtracting 180 moves zero to 9 o'clock. A point straight right gives −180, wrapped to 180,
    // so its value is 200 / 220, about 0.91.
    double degrees = std::atan2(point.y() - c.y(), point.x() - c.x()) * 180 / kPi - 180;
    // Into [−90°, 270°): the gap under the dial is centred on 270°.
    while (degrees < -90)
        degrees += 360;
    while (degrees >= 270)
        degrees -= 360;
    // Points in the gap snap to the nearer end of the track.
    return std::clamp((degrees - minimumAngleDegrees) / kSpanDegrees, 0.0, 1.0);
}

bool CircularSlider::isOnTrack(QPointF point) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    const double distance = std::hypot(point.x() - c.x(), point.y() - c.y());
    // On a 200-point square the ring's radius is 88, and presses from 56 to 120 points from the
    // centre are taken.
    const double ring = std::min(width(), height()) / 2.0 - 12;
    return std::abs(distance - ring) <= thumbRadius + 12;
}

void CircularSlider::setValueByUser(double value) {
    value = std::clamp(value, 0.0, 1.0);
    // Pushing further against either end clamps to the same value and emits nothing.
    if (value == value_)
        return;
    value_ = value;
    emit valueChanged();
}

void CircularSlider::mousePressEvent(QMouseEvent* event) {
    // An ignored press is passed on to the parent widget.
    if (event->button() != Qt::LeftButton || !isOnTrack(event->position())) {
        event->ignore();
        return;
    }
    dragging_ = true;
    setValueByUser(valueAt(event->position()));
}

void CircularSlider::mouseMoveEvent(QMouseEvent* event) {
    // Only the angle matters during a drag, so the pointer may leave the ring.
    if (dragging_)
        setValueByUser(valueAt(event->position()));
}

void CircularSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton)
        dragging_ = false;
}

void CircularSlider::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units: 240 moves the value by 0.02, while 60 rounds to no step and the
    // event is passed on.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    setValueByUser(value_ + keyStep * steps);
}

void CircularSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            setValueByUser(value_ - keyStep);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            setValueByUser(value_ + keyStep);
            break;
        case Qt::Key_PageDown:
            setValueByUser(value_ - pageStep);
            break;
        case Qt::Key_PageUp:
            setValueByUser(value_ + pageStep);
            break;
        case Qt::Key_Home:
            setValueByUser(0);
            break;
        case Qt::Key_End:
            setValueByUser(1);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace vantro
