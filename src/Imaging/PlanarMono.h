#pragma once

#include <cstdint>
#include <functional>

#include "Imaging/BandPool.h"
#include "Imaging/Geometry.h"
#include "Imaging/ImageNode.h"
#include "Imaging/PlanarPicture.h"

namespace vantro::imaging {

// A recipe whose picture is gray: the mono of one planar picture (under an axis-aligned mapping
// that covers the output), darkened by at most one vignette. Its 4:2:0 planes follow from the
// picture's planes with no colours in between: the gray of each source pixel (what the RGBA path
// gets from its clamped colours), sampled bilinearly, times the vignette, as luma; chroma is
// neutral. The result matches the RGBA path within one level.
struct PlanarMono {
    const PlanarPicture* picture = nullptr;
    AffineTransform map;  // output pixel centres → the picture's image space (y up)
    const VignetteNode* vignette = nullptr;
    AffineTransform vignetteMap;  // output pixel centres → the vignette's coordinates
};

// Renders the recipe into width × height 4:2:0 planes (BT.709, limited range), in bands of rows
// on `pool`; `onBand` runs first on every thread that takes a band.
void renderPlanarMono(const PlanarMono& recipe, BandPool& pool, int width, int height, uint8_t* y,
                      int strideY, uint8_t* u, int strideU, uint8_t* v, int strideV,
                      const std::function<void()>& onBand);

}  // namespace vantro::imaging
