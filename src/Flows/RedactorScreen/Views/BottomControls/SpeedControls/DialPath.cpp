/*
 * Supplies the trigonometry for the dial's bands: points on a circle, and arcs chained into one
 * continuous outline.
 */
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/DialPath.h"

#include <cmath>
#include <numbers>

namespace vantro {

QPointF DialPath::pointAt(QPointF center, double radius, double angle) {
    return {center.x() + radius * std::cos(angle), center.y() + radius * std::sin(angle)};
}

// The direction decides which way round the arc goes, whatever the order of the angles. From π to
// 0 the raw sweep is −π: clockwise it becomes +π, counter-clockwise it stays −π.
void DialPath::addArc(QPainterPath& path, QPointF center, double radius, double start, double end,
                      bool clockwise) {
    constexpr double kTurn = 2 * std::numbers::pi;
    double sweep = end - start;
    if (clockwise) {
        while (sweep < 0)
            sweep += kTurn;
        while (sweep > kTurn)
            sweep -= kTurn;
    } else {
        while (sweep > 0)
            sweep -= kTurn;
        while (sweep < -kTurn)
            sweep += kTurn;
    }
    // A non-empty path is joined to the arc by a straight line, so successive calls build one
    // subpath that can be filled.
    const QPointF first = pointAt(center, radius, start);
    if (path.elementCount() == 0)
        path.moveTo(first);
    else
        path.lineTo(first);
    // QPainterPath::arcTo counts degrees counter-clockwise with y up: the negated screen angle.
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    path.arcTo(box, -start * 180 / std::numbers::pi, -sweep * 180 / std::numbers::pi);
}

}  // namespace vantro
