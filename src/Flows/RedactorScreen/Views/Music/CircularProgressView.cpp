/*
 * Paints a progress ring with its percentage in the middle. The value is stored unclamped, and
 * fraction limits its ratio to the maximum to 0 to 1; arc and text both use that ratio, so they
 * cannot disagree.
 */
#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Flows/Common/Fonts.h"

namespace vantro {

CircularProgressView::CircularProgressView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircularProgressView::setValue(double value) {
    // NaN and infinity count as 0, since NaN would pass through the clamp in fraction.
    if (!std::isfinite(value))
        value = 0;
    if (value == value_)
        return;
    value_ = value;
    update();
}

void CircularProgressView::setMaximum(double maximum) {
    // Zero, negative and NaN maximums become 100, so fraction never divides by zero.
    maximum_ = maximum > 0 ? maximum : 100;
    update();
}

double CircularProgressView::fraction() const {
    return std::clamp(value_ / maximum_, 0.0, 1.0);
}

QString CircularProgressView::percentageText() const {
    // Rounding down keeps 99.9 % from reading as 100%. The tiny addition offsets binary rounding:
    // 0.29 * 100 comes out just under 29 and would show as 28%.
    return QString::number(static_cast<int>(std::floor(fraction() * 100 + 1e-9))) + "%";
}

void CircularProgressView::setLineWidth(double width) {
    lineWidth_ = width;
    update();
}

void CircularProgressView::setStrokeColor(const QColor& color) {
    stroke_ = color;
    update();
}

void CircularProgressView::setRingBackground(const QColor& color) {
    background_ = color;
    update();
}

void CircularProgressView::setTextColor(const QColor& color) {
    text_ = color;
    update();
}

void CircularProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double side = std::min(width(), height());
    QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // A pen is centred on its path, so moving the path in by half the line width keeps the whole
    // stroke inside the box.
    QRectF ring = box.adjusted(lineWidth_ / 2, lineWidth_ / 2, -lineWidth_ / 2, -lineWidth_ / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawEllipse(box);

    QColor track = stroke_;
    track.setAlphaF(0.15f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, lineWidth_));
    painter.drawEllipse(ring);
    if (fraction() > 0) {
        // Flat caps end the arc exactly at its angle. A quarter done gives a span of -90 * 16 =
        // -1440, where the minus sign means clockwise.
        painter.setPen(QPen(stroke_, lineWidth_, Qt::SolidLine, Qt::FlatCap));
        // Qt angles are counter-clockwise from three o'clock in 1/16 degree.
        painter.drawArc(ring, 180 * 16, -static_cast<int>(std::round(fraction() * 360 * 16)));
    }
    painter.setPen(text_);
    painter.setFont(Fonts::gilroySemiBold(std::max(6.0, side * 0.27)));
    painter.drawText(box, Qt::AlignCenter, percentageText());
}

}  // namespace vantro
