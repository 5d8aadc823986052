#pragma once

#include "Imaging/ImageNode.h"

namespace vantro::imaging {

// Combines `count` premultiplied RGBA pixels of fg into bg, in place.
void blendPixels(BlendKind kind, const float* fg, float* bg, int count);

}  // namespace vantro::imaging
