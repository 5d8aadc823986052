#include "Effects/EffectType.h"

#include <cmath>

namespace vantro {

EffectType::EffectType(double width, double height) : imageSize_{width, height} {
    if (height > width) {
        translationX_ = 45;
        translationY_ = height * 45 / width;
    } else {
        translationX_ = width * 45 / height;
        translationY_ = 45;
    }
    cropSize_ = {width - 2 * translationX_, height - 2 * translationY_};
    scale_ = width / cropSize_.width;
}

Image EffectType::apply(const Image& image, double) const {
    return image;
}

Image EffectType::zoomIn(const Image& image) const {
    // Frames too small for the 45-pixel margins (and the 0 × 0 placeholder) have no positive crop
    // rectangle: they are shown as they are.
    if (!(cropSize_.width > 0) || !(cropSize_.height > 0) || !std::isfinite(scale_))
        return image;
    return image
        .cropped(Rect::make(translationX_, translationY_, cropSize_.width, cropSize_.height))
        .translated(-translationX_, -translationY_)
        .scaled(scale_, scale_);
}

}  // namespace vantro
