#pragma once

#include <optional>

#include "Effects/EffectType.h"

namespace vantro {

// The colour mirror with the "mirror3" and "mirror4" tints, stretched once at construction.
class ColorMirror2Effect final : public EffectType {
  public:
    ColorMirror2Effect(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    const std::optional<Image>& orangeScale() const { return orangeScale_; }
    const std::optional<Image>& blueScale() const { return blueScale_; }

  private:
    std::optional<Image> orangeScale_;
    std::optional<Image> blueScale_;
};

}  // namespace vantro
