#pragma once

#include <memory>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"

namespace vantro::ff {

// True for the eight quarter-turn and mirror transforms, whose pixels map one to one.
bool isAxisAligned(const AffineTransform& transform);

// The bitmap turned upright by a track transform (y-down, as AssetTrack keeps it); the result
// covers the mapped rectangle moved to the origin. Null unless the transform is axis aligned.
std::shared_ptr<PixelBuffer> orientedPixels(const PixelBuffer& coded,
                                            const AffineTransform& transform);

}  // namespace vantro::ff
