/*
 * Turns the spokes by advancing one step counter on a timer and fading each spoke by its distance
 * behind that step. Starting also shows the widget, but stopping leaves it visible with the spokes
 * frozen.
 */
#include "Flows/RedactorScreen/Views/Spinner/ActivityIndicator.h"

#include <QPainter>

namespace vantro {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Whole milliseconds: 1000 / 12 gives 83, so a full turn takes 996 ms.
    timer_.setInterval(1000 / kSpokes);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicator::startAnimating() {
    timer_.start();
    show();
}

void ActivityIndicator::stopAnimating() {
    timer_.stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(color_);
    pen.setWidthF(side / 10);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = color_;
        // Steps since this spoke led; adding kSpokes keeps it from going negative. At step 2,
        // spoke 11 has age 3 and alpha 0.75.
        const int age = (step_ - i + kSpokes) % kSpokes;
        c.setAlphaF(static_cast<float>(1.0 - age / static_cast<double>(kSpokes)));
        pen.setColor(c);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter.restore();
    }
}

}  // namespace vantro
