#pragma once

#include <memory>

#include "Imaging/PixelBuffer.h"
#include "Imaging/PlanarPicture.h"
#include "Media/FrameSmoothing.h"

namespace vantro {

// Makes the picture at an instant between two neighbouring source frames of one track: a
// cross-fade (blend) or a motion-compensated frame (motion). Successive calls with the same two
// frames (the same objects) reuse what was worked out for that pair, so the several output
// frames of a slowed stretch between two source frames cost one motion estimate. The result has
// the frames' size and kind; where the motion cannot be trusted (a cut, frames of different
// sizes) it is the nearer frame itself. One thread at a time.
class FrameInterpolator {
  public:
    // Null for FrameSmoothing::off.
    static std::unique_ptr<FrameInterpolator> make(FrameSmoothing smoothing);
    // What make() answers with once the codecs are there (it asks them through MediaBackend).
    static std::unique_ptr<FrameInterpolator> makeLoaded(FrameSmoothing smoothing);
    virtual ~FrameInterpolator() = default;

    virtual FrameSmoothing smoothing() const = 0;
    // True when between() of these two frames would first measure the motion between them (a
    // motion interpolator, a pair other than the one at hand). A null `later`: whichever frame
    // follows `earlier` (the motion at hand starts from another frame).
    virtual bool measures(const std::shared_ptr<const void>& earlier,
                          const std::shared_ptr<const void>& later) const = 0;
    // `position` runs from 0 (the earlier frame) to 1 (the later one); at or outside the ends the
    // frame there is returned as it is.
    virtual std::shared_ptr<const PixelBuffer> between(
        const std::shared_ptr<const PixelBuffer>& earlier,
        const std::shared_ptr<const PixelBuffer>& later, double position) = 0;
    virtual std::shared_ptr<const PlanarPicture> between(
        const std::shared_ptr<const PlanarPicture>& earlier,
        const std::shared_ptr<const PlanarPicture>& later, double position) = 0;
};

}  // namespace vantro
