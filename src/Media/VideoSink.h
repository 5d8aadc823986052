#pragma once

#include <memory>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"
#include "Media/MediaTime.h"

namespace vantro {

enum class VideoGravity { resizeAspect, resizeAspectFill, resize };

// Where a content rectangle of `content` size lands inside `bounds` under a gravity.
Rect videoGravityRect(Size content, Size bounds, VideoGravity gravity);

// The player layer's role: receives rendered frames. The player renders each frame through the
// video composition at renderPixelSize() (so a small preview is rendered small).
class VideoSink {
  public:
    virtual ~VideoSink() = default;
    // Pixel size to render at; (0, 0) means the composition's render size. Any thread.
    virtual Size renderPixelSize() const = 0;
    // Called on the player's render thread, in presentation order.
    virtual void present(std::shared_ptr<const PixelBuffer> frame, MediaTime presentationTime) = 0;
    // How long a presented frame takes to reach the screen; the player presents that much ahead
    // of a frame's time, so the picture is seen when the sound is heard. Any thread.
    virtual double displayLatencySeconds() const { return 0; }
};

}  // namespace vantro
