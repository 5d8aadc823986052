#pragma once

#include <functional>
#include <memory>

#include "Imaging/Geometry.h"
#include "Imaging/Image.h"
#include "Imaging/PixelBuffer.h"
#include "Media/FrameSmoothing.h"
#include "Media/MediaTime.h"

namespace vantro {

class MutableComposition;

// What the per-frame handler receives: the display-oriented source frame covering
// (0, 0)–(renderSize) and the frame's time on the composition's timeline.
struct VideoCompositionRequest {
    Image sourceImage;
    MediaTime compositionTime;
    double compositionSeconds() const { return compositionTime.seconds(); }
};

// Returns the finished image (finishWithImage).
using VideoCompositionHandler = std::function<Image(const VideoCompositionRequest&)>;

// A video composition with a per-frame filter handler. The handler runs on a render thread, once
// per output frame, for preview and export alike.
class VideoComposition {
  public:
    // Frame rate: the first video track's nominal rate (30 when unknown); render size: its
    // display size.
    static std::shared_ptr<VideoComposition> videoCompositionWithAsset(
        const MutableComposition& composition, VideoCompositionHandler handler);
    VideoComposition(MediaTime frameDuration, Size renderSize, VideoCompositionHandler handler)
        : frameDuration_(frameDuration), renderSize_(renderSize), handler_(std::move(handler)) {}

    MediaTime frameDuration() const { return frameDuration_; }
    Size renderSize() const { return renderSize_; }
    const VideoCompositionHandler& handler() const { return handler_; }
    // How slowed stretches show the instants between source frames, for preview and export
    // alike (the handler then sees the made frame as its source). Off unless set.
    FrameSmoothing smoothing() const { return smoothing_; }
    void setSmoothing(FrameSmoothing smoothing) { smoothing_ = smoothing; }
    // Applies the handler; without one the source image is returned.
    Image apply(const VideoCompositionRequest& request) const;

  private:
    MediaTime frameDuration_;
    Size renderSize_;
    VideoCompositionHandler handler_;
    FrameSmoothing smoothing_ = FrameSmoothing::off;
};

// A decoded frame (coded orientation, top row first) turned upright by its track's preferred
// transform, covering (0, 0)–(display size). Lazy: the renderer applies the rotation.
Image displayOrientedImage(std::shared_ptr<const PixelBuffer> pixels,
                           const AffineTransform& preferred);
// The same for a coded picture already wrapped as an image (a planar one, say).
Image displayOrientedImage(Image coded, const AffineTransform& preferred);

}  // namespace vantro
