#pragma once

#include <optional>

#include "Effects/EffectType.h"
#include "Imaging/Geometry.h"

namespace vantro {

// The frame's middle band in black and white, textured by the scrolling "strip" image, repeated
// three times and framed ("frameVert" / "frameHor", darkened over it); not zoomed. A square frame
// counts as portrait here.
class Black3Effect final : public EffectType {
  public:
    Black3Effect(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    // p for output time t: the time within a 2-second period, 0 ≤ p < 2 (the time truncated
    // towards zero); a time that is not finite gives 0.
    static double stripPhase(double t);

    const std::optional<Image>& frameImage() const { return frameImage_; }
    const std::optional<Image>& strip() const { return strip_; }
    const Rect& cropedRect() const { return cropedRect_; }
    const AffineTransform& transformFirst() const { return transformFirst_; }
    const AffineTransform& transformLast() const { return transformLast_; }

  private:
    std::optional<Image> frameImage_;
    std::optional<Image> strip_;
    Rect cropedRect_;
    AffineTransform transformFirst_;
    AffineTransform transformLast_;
};

}  // namespace vantro
