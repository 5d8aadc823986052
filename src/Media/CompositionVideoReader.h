#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Imaging/Image.h"
#include "Imaging/PixelBuffer.h"
#include "Imaging/PlanarPicture.h"
#include "Media/FrameSmoothing.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"

namespace vantro {

// Reads the source frames of a composition's first video track in output order, one per output
// frame (output time i × frameDuration). The source frame shown at an output time is the one at
// or before the mapped source time; with smoothing on, an output time of a slowed stretch that
// falls between two source frames shows a frame made from both (see FrameInterpolator). Shared
// by export and playback; one thread at a time.
class CompositionVideoReader {
  public:
    struct Frame {
        MediaTime outputTime;
        std::shared_ptr<const PixelBuffer> pixels;  // coded orientation, top row first
        AffineTransform preferredTransform;         // of the composition track
        // With planar frames on: the decoder's picture itself, in place of `pixels`.
        std::shared_ptr<const PlanarPicture> planar;
        // The coded picture as an image (planar or RGBA).
        Image codedImage() const;
    };

    static std::unique_ptr<CompositionVideoReader> make(const MutableComposition& composition,
                                                        MediaTime frameDuration);
    virtual ~CompositionVideoReader() = default;

    // The next read returns the output frame at or after `outputTime` (exact: decodes from the
    // previous keyframe).
    virtual bool seek(MediaTime outputTime) = 0;
    // Nothing at the end of the composition or on a decoding error (see error()).
    virtual std::optional<Frame> nextFrame() = 0;
    // A picture for the next read's time at once, where that read has far to decode: the
    // keyframe it starts from (one picture decoded, as RGBA at the maximum size), given that
    // time. The reader stays where it was: the next nextFrame() is the exact frame, decoded on
    // from that keyframe. Nothing when the exact frame is near at hand (or cannot be had).
    virtual std::optional<Frame> keyframeOnTheWay() { return std::nullopt; }
    // A picture for the next read's time at once, where that read must first measure the motion
    // between two source frames (motion smoothing in a slowed stretch, an instant between them, a
    // pair not measured yet): the earlier of the two, as smoothing off shows it, given that time;
    // decoding the later one is left to that read. The reader stays where it was: the next
    // nextFrame() makes the smoothed frame, from the picture decoded here. Nothing where the next
    // frame needs no new measurement (or cannot be had), and with planar frames on (export makes
    // every frame).
    virtual std::optional<Frame> sourceFrameOnTheWay() { return std::nullopt; }
    // Asked between the pictures a read decodes on its way: true stops the read (nextFrame()
    // gives nothing, error() a cancelled error; the next seek clears it). Null: never.
    virtual void setInterruption(std::function<bool()> interrupted) { (void)interrupted; }
    // Why reading stopped; empty while all is well. A seek clears a decoding failure: reading
    // elsewhere may well work.
    virtual std::optional<MediaError> error() const = 0;
    // The composition's playbackDuration(): reading ends there.
    virtual MediaTime duration() const = 0;
    // Largest pixel size of the upright picture (0, 0, the default: the track's own size); frames
    // are decoded scaled down to fit, keeping their proportions, so a small preview decodes small.
    virtual void setMaximumSize(Size size) { (void)size; }
    // Frames at the track's own size in 8-bit 4:2:0 come as the decoder's planes (Frame::planar,
    // no conversion); others still come as RGBA.
    virtual void setPlanarFrames(bool planar) { (void)planar; }
    // How slowed stretches show the instants between source frames (off, the default: the
    // earlier frame). Frames on a source frame's own instant, and every frame of stretches at
    // normal speed or faster, are the source frames as they are.
    virtual void setSmoothing(FrameSmoothing smoothing) { (void)smoothing; }
};

}  // namespace vantro
