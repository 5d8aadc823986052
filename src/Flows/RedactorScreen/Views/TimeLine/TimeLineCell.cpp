/*
 * Fills its rectangle with one colour and lets mouse events through to what lies beneath.
 */
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCell.h"

#include <QPainter>

#include "Flows/Common/Colors.h"

namespace vantro {

TimeLineCell::TimeLineCell(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimeLineCell::setBackgroundColor(std::optional<Color> color) {
    if (color == color_)
        return;
    const bool wasVisible = color_ && color_->alpha > 0;
    color_ = color;
    // Repaints just when the old or the new colour shows; going from alpha 0 to empty changes
    // nothing on screen.
    if (wasVisible || (color_ && color_->alpha > 0))
        update();
}

void TimeLineCell::paintEvent(QPaintEvent*) {
    if (!color_ || color_->alpha <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(*color_));
}

}  // namespace vantro
