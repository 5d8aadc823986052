#pragma once

#include <QPainterPath>
#include <QPointF>

namespace vantro {

// Arcs in the dial's screen convention: angle 0 points right, angles grow clockwise (y down).
class DialPath {
  public:
    static QPointF pointAt(QPointF center, double radius, double angle);
    // Continues PATH along the circle from START to END, going clockwise or counter-clockwise the
    // way a phone's bezier arc does (the sweep is taken modulo a full turn in that direction).
    static void addArc(QPainterPath& path, QPointF center, double radius, double start, double end,
                       bool clockwise);
};

}  // namespace vantro
