#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Imaging/PixelBuffer.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"

namespace vantro {

// Reads the source frames of a composition's first video track in output order, one per output
// frame (output time i × frameDuration). The source frame shown at an output time is the one at
// or before the mapped source time. Shared by export and playback; one thread at a time.
class CompositionVideoReader {
  public:
    struct Frame {
        MediaTime outputTime;
        std::shared_ptr<const PixelBuffer> pixels;  // coded orientation, top row first
        AffineTransform preferredTransform;         // of the composition track
    };

    static std::unique_ptr<CompositionVideoReader> make(const MutableComposition& composition,
                                                        MediaTime frameDuration);
    virtual ~CompositionVideoReader() = default;

    // The next read returns the output frame at or after `outputTime` (exact: decodes from the
    // previous keyframe).
    virtual bool seek(MediaTime outputTime) = 0;
    // Nothing at the end of the composition or on a decoding error (see error()).
    virtual std::optional<Frame> nextFrame() = 0;
    virtual std::string error() const = 0;
    // The composition's playbackDuration(): reading ends there.
    virtual MediaTime duration() const = 0;
    // Largest pixel size of the upright picture (0, 0, the default: the track's own size); frames
    // are decoded scaled down to fit, keeping their proportions, so a small preview decodes small.
    virtual void setMaximumSize(Size size) { (void)size; }
};

}  // namespace vantro
