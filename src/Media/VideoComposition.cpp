/*
 * Derives a video composition's timing and size from the edited tracks, runs its handler on a
 * frame, and turns coded pictures upright. The upright image is what the handler expects as its
 * source.
 */
#include "Media/VideoComposition.h"

#include <cmath>

#include "Media/MutableComposition.h"

namespace vantro {
namespace {

MediaTime frameDurationFor(double fps) {
    // The negated test also catches NaN, which would pass `fps <= 0`.
    if (!(fps > 0) || !std::isfinite(fps))
        return {1, 30};
    double rounded = std::round(fps);
    if (std::fabs(fps - rounded) < 0.001)
        return {1, static_cast<int32_t>(rounded)};
    // NTSC rates (29.97, 59.94 …) are n × 1000 / 1001.
    double ntsc = std::round(fps * 1.001);
    // For 29.97, ntsc is 30 and 30000 / 1001 differs by about 0.00003, so a frame lasts exactly
    // 1001/30000 s and long timelines do not drift.
    if (std::fabs(fps - ntsc * 1000.0 / 1001.0) < 0.001)
        return {1001, static_cast<int32_t>(ntsc * 1000)};
    // Other rates are rounded to the fine timescale: 12.5 fps gives 0.08 s, or 48000/600000.
    return MediaTime::makeWithSeconds(1.0 / fps, 600000);
}

}  // namespace

std::shared_ptr<VideoComposition> VideoComposition::videoCompositionWithAsset(
    const MutableComposition& composition, VideoCompositionHandler handler) {
    return std::make_shared<VideoComposition>(frameDurationFor(composition.nominalFrameRate()),
                                              composition.naturalSize(), std::move(handler));
}

Image VideoComposition::apply(const VideoCompositionRequest& request) const {
    if (!handler_)
        return request.sourceImage;
    return handler_(request);
}

Image displayOrientedImage(std::shared_ptr<const PixelBuffer> pixels,
                           const AffineTransform& preferred) {
    return displayOrientedImage(Image::fromPixels(std::move(pixels)), preferred);
}

Image displayOrientedImage(Image coded, const AffineTransform& preferred) {
    // A transform with infinite or NaN parts would give no usable box, so the picture stays as
    // coded.
    if (preferred.isIdentity() || !preferred.isFinite())
        return coded;
    Rect codedRect = coded.extent();
    double h = codedRect.height;
    // The track transform works in a y-down space; images are y-up. Flip into y-down, apply the
    // linear part, flip back, then move the result's bounding box to the origin.
    AffineTransform linear{preferred.a, preferred.b, preferred.c, preferred.d, 0, 0};
    AffineTransform toYDown{1, 0, 0, -1, 0, h};
    AffineTransform flipBack{1, 0, 0, -1, 0, 0};
    // The leftmost transform applies first. The track's own translation is left out, since the box
    // is moved to the origin anyway.
    AffineTransform t = toYDown.concatenating(linear).concatenating(flipBack);
    Rect mapped = t.applyToRect(codedRect);
    // A 1920 × 1080 picture given a quarter turn has a 1080 × 1920 box lying partly or wholly
    // below zero; this shift brings its corner to (0, 0).
    t = t.concatenating(AffineTransform::translation(-mapped.x, -mapped.y));
    return coded.transformed(t).cropped(Rect::make(0, 0, mapped.width, mapped.height));
}

}  // namespace vantro
