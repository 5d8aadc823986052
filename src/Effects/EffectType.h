#pragma once

#include "Core/Color.h"
#include "Imaging/Geometry.h"
#include "Imaging/Image.h"

namespace vantro {

// The base of every effect: the crop-and-zoom geometry for one frame size and the per-frame
// filter. Immutable after construction, so render threads may call apply concurrently.
class EffectType {
  public:
    EffectType(double width, double height);
    virtual ~EffectType() = default;
    EffectType(const EffectType&) = delete;
    EffectType& operator=(const EffectType&) = delete;

    virtual Color timeLineColor() const { return Color::clear(); }
    // `time` is the output time in seconds. The base returns the frame unchanged.
    virtual Image apply(const Image& image, double time) const;
    // Crops the margins away and scales the rest back up to the frame size.
    Image zoomIn(const Image& image) const;

    Size imageSize() const { return imageSize_; }
    double translationX() const { return translationX_; }
    double translationY() const { return translationY_; }
    Size cropSize() const { return cropSize_; }
    double scale() const { return scale_; }

  private:
    Size imageSize_;
    double translationX_ = 0;
    double translationY_ = 0;
    Size cropSize_;
    double scale_ = 1;
};

}  // namespace vantro
