/*
 * Paints the dial's plain grey band. A resize rebuilds the outline and drops the stored picture;
 * the next paint draws it again and later paints only copy it.
 */
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/GrayArcLayer.h"

#include <QPainter>
#include <numbers>

#include "Flows/Common/Colors.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/DialPath.h"

namespace vantro {

GrayArcLayer::GrayArcLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Runs along the outer edge, round the end cap, back along the inner edge and round the start cap.
// Each cap is a clockwise half turn centred on the band's middle line. Only the height is used, so
// the widget is taken to be square.
QPainterPath GrayArcLayer::outline(double h) {
    constexpr double pi = std::numbers::pi;
    const QPointF c(h / 2, h / 2);
    const double middle = h / 2 - arcWidth / 2 - 0.2;
    const QPointF startMiddlePoint = DialPath::pointAt(c, middle, startAngle);
    const QPointF endMiddlePoint = DialPath::pointAt(c, middle, endAngle);
    QPainterPath path;
    DialPath::addArc(path, c, h / 2 - 0.5, startAngle, endAngle, true);
    DialPath::addArc(path, endMiddlePoint, arcWidth / 2, endAngle, endAngle - pi, true);
    DialPath::addArc(path, c, h / 2 - arcWidth - 0.2, endAngle, startAngle, false);
    DialPath::addArc(path, startMiddlePoint, arcWidth / 2, startAngle - pi, startAngle, true);
    path.closeSubpath();
    return path;
}

void GrayArcLayer::resizeEvent(QResizeEvent*) {
    outline_ = outline(height());
    drawn_ = QPixmap();
}

// The band never changes: drawn once per size, then copied.
void GrayArcLayer::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The ratio can change without a resize, for example when the window moves to another screen.
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(size() * ratio);
        // Set before painting, so the outline, which is in points, is scaled to the pixmap's real
        // pixels.
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter band(&drawn_);
        band.setRenderHint(QPainter::Antialiasing);
        band.fillPath(outline_, rgb255(242, 242, 246));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawn_);
}

}  // namespace vantro
