#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Core/RedactorMediator.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModel.h"

namespace vantro {

ApplySpeedButton::ApplySpeedButton(std::shared_ptr<SpeedControlsViewModel> viewModel, double side,
                                   QWidget* parent)
    : QWidget(parent),
      viewModel_(std::move(viewModel)),
      smallButtonImage_(ControlImages::pixmap("icSmallSpeedBtn", QSizeF(side, side))),
      bigButtonImage_(ControlImages::pixmap("icBigSpeedBtn", QSizeF(side, side))) {
    // Enter held on the focused button holds it; Space holds it wherever the focus is on the
    // speed tab (the bottom controls see to that).
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRingShape", "circle");
    Accessibility::setRole(this, QAccessible::Button, tr("Apply speed"));
    setAccessibleDescription(tr("Hold while the video plays to give it the dial's speed"));
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(minimumPressDurationMs);
    connect(&holdTimer_, &QTimer::timeout, this, [this] { pressOnButton(State::began); });
    // The button stays interactive without a video; only its look says there is none.
    viewModel_->redactorMediator()->videoAsset.bind(
        lifetime_, true, {kNew, kInitial},
        [this](const auto& asset, auto) { setOpacity(asset ? 1.0 : 0.4); });
}

void ApplySpeedButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

// An end without a begin falls through both branches, which lets callers report a release without
// checking first. The flags change before the view model is called, so whatever that call sets off
// already reads the new state.
void ApplySpeedButton::pressOnButton(State state) {
    if (state == State::began) {
        applying_ = true;
        showsBig_ = true;
        update();
        viewModel_->beginSpeedApplying();
    } else if (state == State::ended && applying_) {
        applying_ = false;
        showsBig_ = false;
        update();
        viewModel_->finishSpeedApplying();
    }
}

void ApplySpeedButton::pressBegan() {
    // A second source, such as Space pressed during a mouse hold, neither restarts the timer nor
    // opens a second stroke.
    if (applying_ || holdTimer_.isActive())
        return;
    holdTimer_.start();
}

void ApplySpeedButton::pressEnded() {
    if (holdTimer_.isActive()) {
        holdTimer_.stop();  // shorter than the hold: nothing happens
        return;
    }
    pressOnButton(State::ended);
}

void ApplySpeedButton::cancelPending() {
    holdTimer_.stop();
}

void ApplySpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    mouseDown_ = true;
    pressPoint_ = event->position();
    pressBegan();
}

void ApplySpeedButton::mouseMoveEvent(QMouseEvent* event) {
    // Movement counts only while the timer runs; once the stroke has begun, dragging away does not
    // stop it.
    if (!mouseDown_ || !holdTimer_.isActive())
        return;
    const QPointF d = event->position() - pressPoint_;
    // Moving 6 across and 8 down is exactly 10 and still allowed; 8 and 8 is about 11.3 and
    // cancels.
    if (std::hypot(d.x(), d.y()) > allowableMovement)
        cancelPending();
}

void ApplySpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouseDown_)
        return;
    mouseDown_ = false;
    pressEnded();
}

void ApplySpeedButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && !enterDown_) {
        enterDown_ = true;
        pressBegan();
    }
}

void ApplySpeedButton::keyReleaseEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (enterDown_) {
        enterDown_ = false;
        pressEnded();
    }
}

void ApplySpeedButton::endHold() {
    enterDown_ = false;
    mouseDown_ = false;
    cancelPending();
    pressOnButton(State::ended);
}

void ApplySpeedButton::hideEvent(QHideEvent*) {
    // Leaving the speed tab (or the window) in the middle of a hold ends the stroke rather than
    // leaving it open with nobody to close it.
    endHold();
}

void ApplySpeedButton::paintEvent(QPaintEvent*) {
    const QPixmap& image = showsBig_ ? bigButtonImage_ : smallButtonImage_;
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity_);
    painter.drawPixmap(rect(), image);
}

}  // namespace vantro
