#pragma once

#include "Imaging/ImageNode.h"

namespace vantro::imaging {

// Combines `count` premultiplied RGBA pixels of fg into bg, in place.
void blendPixels(BlendKind kind, const float* fg, float* bg, int count);

// Replaces the colour of `count` premultiplied RGBA pixels by its luma 0.299 R + 0.587 G +
// 0.114 B, in place; alpha stays.
void monoPixels(float* pixels, int count);

}  // namespace vantro::imaging
