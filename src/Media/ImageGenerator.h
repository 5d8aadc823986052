#pragma once

#include <cstdint>
#include <memory>

#include "Imaging/Image.h"
#include "Media/Asset.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"

namespace vantro {

// Grabs single frames of an asset's first video track, synchronously. Grabs at increasing times
// decode forward instead of seeking again, and a repeated time reuses the last frame. Safe to call
// from several threads (calls are serialised).
class ImageGenerator {
  public:
    static std::shared_ptr<ImageGenerator> make(std::shared_ptr<const Asset> asset);
    virtual ~ImageGenerator() = default;

    virtual void setRequestedTimeToleranceBefore(MediaTime tolerance) = 0;
    virtual void setRequestedTimeToleranceAfter(MediaTime tolerance) = 0;
    virtual void setAppliesPreferredTrackTransform(bool applies) = 0;
    // Largest pixel size of the result (0, 0: the track's size); the frame is scaled to fit.
    virtual void setMaximumSize(Size size) = 0;

    // The frame at `time` (zero tolerance: the frame displayed at that time). Fails for a time
    // past the end or on a decoding failure.
    virtual MediaResult<Image> copyImage(MediaTime time, MediaTime* actualTime) = 0;
    // The same as a bitmap (thumbnails), never null when it succeeds.
    virtual MediaResult<std::shared_ptr<const PixelBuffer>> copyPixels(MediaTime time,
                                                                       MediaTime* actualTime) = 0;

    // Work done so far: seeks made and pictures decoded (diagnostics and benchmarks).
    struct Statistics {
        int seeks = 0;
        int64_t decodedFrames = 0;
    };
    virtual Statistics statistics() const { return {}; }
};

}  // namespace vantro
