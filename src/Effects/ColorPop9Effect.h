#pragma once

#include <optional>

#include "Effects/EffectType.h"
#include "Imaging/Geometry.h"

namespace vantro {

// The frame in a 3 × 3 grid of third-size copies under the "Duo_Color_9" tint; not zoomed.
class ColorPop9Effect final : public EffectType {
  public:
    ColorPop9Effect(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    const std::optional<Image>& color9() const { return color9_; }
    const AffineTransform& scaleTransform() const { return scaleTransform_; }
    double pictureWidth() const { return pictureWidth_; }
    double pictureHeight() const { return pictureHeight_; }

  private:
    std::optional<Image> color9_;
    AffineTransform scaleTransform_;
    double pictureWidth_;
    double pictureHeight_;
};

}  // namespace vantro
