#pragma once

#include "Core/Color.h"

namespace vantro {

// The timeline colour of a speed stroke: blues below 1, transparent at exactly 1, purples and
// pinks above. A speed of exactly 2 takes the colour above it.
inline Color speedColor(double s) {
    if (s < 0.7)
        return Color::fromRGB255(117, 178, 255, 0.8f);
    if (s < 1)
        return Color::fromRGB255(138, 136, 247, 0.8f);
    if (s == 1)
        return Color::fromRGB255(255, 255, 255, 0.0f);
    if (s < 2)
        return Color::fromRGB255(205, 148, 242, 0.8f);
    return Color::fromRGB255(247, 114, 255, 0.8f);
}

}  // namespace vantro
