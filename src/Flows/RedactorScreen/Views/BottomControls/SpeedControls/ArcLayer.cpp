/*
 * Paints the coloured band and reports where its tip lies. A new angle from the view model moves
 * endAngle_ and asks for a repaint; painting builds the outline and writes the tip back to the
 * view model. The start and end of a speed stroke fade the gradient, while the presence of a video
 * sets a separate opacity.
 */
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ArcLayer.h"

#include <QLinearGradient>
#include <QPainter>

#include "Core/RedactorMediator.h"
#include "Flows/Common/Colors.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/DialPath.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModel.h"

namespace vantro {

ArcLayer::ArcLayer(std::shared_ptr<SpeedControlsViewModel> viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto& hub = *viewModel_->redactorMediator();
    // The angle is an offset from the top of the dial: 0 leaves the band at its start, and π/2
    // brings it to the right-hand side.
    viewModel_->radianAngle().bind(lifetime_, true, {kNew}, [this](double angle, auto) {
        endAngle_ = startAngle + angle;
        update();
    });
    hub.startSpeedApplying.bind(lifetime_, true, {kNew},
                                [this](const auto&, auto) { animateGradientOpacity(0.4); });
    hub.endSpeedApplying.bind(lifetime_, true, {kNew},
                              [this](const auto&, auto) { animateGradientOpacity(1.0); });
    hub.videoAsset.bind(lifetime_, true, {kNew, kInitial}, [this](const auto& asset, auto) {
        viewOpacity_ = asset ? 1.0 : 0.4;
        update();
    });
}

void ArcLayer::setGradientOpacity(double opacity) {
    gradientOpacity_ = opacity;
    update();
}

void ArcLayer::animateGradientOpacity(double to) {
    // A fade still running is stopped and the new one starts from the opacity reached so far, so a
    // quick release causes no jump. A finished animation deletes itself, and the QPointer then
    // reads null.
    if (animation_)
        animation_->stop();
    animation_ = new QPropertyAnimation(this, "gradientOpacity", this);
    animation_->setDuration(250);
    animation_->setStartValue(gradientOpacity_);
    animation_->setEndValue(to);
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

// Traces the outer edge, the tip's cap, the inner edge backwards and the cap at the top. With h =
// 200 and e = 2π the outer radius is 100, the inner 76, and the tip lies at (188, 100). Left of
// the top all directions flip, so the caps still bulge outwards. With e equal to startAngle the
// edges have no length and the caps form a full dot.
QPainterPath ArcLayer::mask(double h, double e, QPointF* tip) {
    constexpr double pi = std::numbers::pi;
    const QPointF c(h / 2, h / 2);
    const bool clockwise = e > startAngle;
    const QPointF endMiddleCenter = DialPath::pointAt(c, h / 2 - arcWidth / 2, e);
    if (tip)
        *tip = endMiddleCenter;
    QPainterPath path;
    DialPath::addArc(path, c, h / 2, startAngle, e, clockwise);
    DialPath::addArc(path, endMiddleCenter, arcWidth / 2, e, e - pi, clockwise);
    DialPath::addArc(path, c, h / 2 - arcWidth, e, startAngle, !clockwise);
    DialPath::addArc(path, QPointF(c.x(), arcWidth / 2), arcWidth / 2, pi / 2, 3 * pi / 2,
                     clockwise);
    path.closeSubpath();
    return path;
}

void ArcLayer::paintEvent(QPaintEvent*) {
    const double h = height();
    QPointF tip;
    const QPainterPath outline = mask(h, endAngle_, &tip);
    // The tip is known only after the outline is built; comparing before publishing keeps repaints
    // at an unchanged angle from notifying observers again.
    endMiddleCenter_ = tip;
    // The white dot follows the tip of what was drawn last.
    if (viewModel_->whiteCircleCenter().value() != tip)
        viewModel_->whiteCircleCenter() = tip;

    // The gradient spans the widget, not the band, so a spot keeps its colour as the band grows.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, rgb255(142, 168, 255));
    gradient.setColorAt(0.5, rgb255(170, 151, 252));
    gradient.setColorAt(1, rgb255(251, 143, 228));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both dimmings multiply: 0.4 for a stroke and 0.4 for no video give 0.16.
    painter.setOpacity(gradientOpacity_ * viewOpacity_);
    painter.fillPath(outline, gradient);
}

}  // namespace vantro
