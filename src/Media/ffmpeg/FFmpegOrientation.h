#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include "Imaging/Geometry.h"

namespace vantro::ff {

// The track transform of a video stream in the y-down pixel convention of AssetTrack: the display
// matrix's linear part as stored (FFmpeg and QuickTime read the same matrix), else the legacy
// "rotate" tag (degrees clockwise). The translation puts the turned picture at the origin.
AffineTransform preferredTransformOf(const AVStream* stream);

// The transform for a picture of `codedSize` turned `clockwiseDegrees` (a multiple of 90).
AffineTransform clockwiseRotation(int clockwiseDegrees, Size codedSize);

// The same linear part with the translation that maps the coded rectangle onto (0, 0)-(w, h).
AffineTransform anchoredAtOrigin(AffineTransform linear, Size codedSize);

}  // namespace vantro::ff
