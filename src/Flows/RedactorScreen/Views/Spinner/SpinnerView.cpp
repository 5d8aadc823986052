/*
 * Covers its area with a dimmed layer and a centred indicator for as long as the hub reports
 * isSpinnerAnimating. The constructor binds to that flag, and each value goes through the main
 * queue to apply(), which shows or hides the layer together with the animation.
 */
#include "Flows/RedactorScreen/Views/Spinner/SpinnerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Flows/Common/Colors.h"
#include "Flows/RedactorScreen/Views/Spinner/ActivityIndicator.h"

namespace vantro {

SpinnerView::SpinnerView(std::shared_ptr<RedactorMediator> redactorMediator, QWidget* parent)
    : QWidget(parent),
      spinner_(new ActivityIndicator(this)),
      redactorMediator_(std::move(redactorMediator)) {
    spinner_->setColor(rgb255(255, 255, 255));
    spinner_->resize(spinner_->sizeHint());
    spinner_->startAnimating();
    QPointer<SpinnerView> self(this);
    redactorMediator_->isSpinnerAnimating.bind(lifetime_, true, {kInitial, kNew},
                                               [self](bool animating, auto) {
                                                   // The weak pointer lets a block that is still queued
                                                   // when the view is deleted do nothing.
                                                   mainQueue().async([self, animating] {
                                                       if (self)
                                                           self->apply(animating);
                                                   });
                                               });
}

void SpinnerView::apply(bool animating) {
    if (animating) {
        spinner_->startAnimating();
        show();
        // Siblings added since the last showing would otherwise lie above the layer and stay
        // usable.
        raise();
    } else {
        spinner_->stopAnimating();
        hide();
    }
}

void SpinnerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), rgb255(0, 0, 0, 0.5));
}

void SpinnerView::resizeEvent(QResizeEvent*) {
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void SpinnerView::mousePressEvent(QMouseEvent* event) {
    // Accepting the event stops Qt from passing it on to the parent widget.
    event->accept();
}

void SpinnerView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace vantro
