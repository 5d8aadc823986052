/*
 * Repaints a white dot whenever the model publishes a new centre; painting reads the point back
 * from the model, so no copy is kept here.
 */
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/WhiteCircleLayer.h"

#include <QPainter>

#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModel.h"

namespace vantro {

WhiteCircleLayer::WhiteCircleLayer(std::shared_ptr<SpeedControlsViewModel> viewModel,
                                   QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    // The layer covers the whole slider, so without this it would swallow the drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewModel_->whiteCircleCenter().bind(lifetime_, true, {kNew},
                                         [this](const QPointF&, auto) { update(); });
}

void WhiteCircleLayer::paintEvent(QPaintEvent*) {
    const QPointF c = viewModel_->whiteCircleCenter().value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Centres the 9-point circle: a centre of (50, 20) gives a box from (45.5, 15.5).
    painter.drawEllipse(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
}

}  // namespace vantro
