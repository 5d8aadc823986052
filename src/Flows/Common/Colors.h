#pragma once

#include <QColor>

#include "Core/Color.h"

namespace vantro {

// Colours as the interface gives them: red, green and blue out of 255 plus an opacity.
inline QColor rgb255(int red, int green, int blue, double alpha = 1.0) {
    QColor color(red, green, blue);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

inline QColor toQColor(const Color& color) {
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

}  // namespace vantro
