#include "Media/VideoSink.h"

#include <algorithm>

namespace vantro {

Rect videoGravityRect(Size content, Size bounds, VideoGravity gravity) {
    Rect whole = Rect::fromSize(bounds);
    if (gravity == VideoGravity::resize || !(content.width > 0) || !(content.height > 0))
        return whole;
    double sx = bounds.width / content.width;
    double sy = bounds.height / content.height;
    // Fit shows all of the picture (bars on two sides); fill covers the bounds (edges cut off).
    double s = gravity == VideoGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    double w = content.width * s;
    double h = content.height * s;
    return Rect::make((bounds.width - w) / 2, (bounds.height - h) / 2, w, h);
}

}  // namespace vantro
