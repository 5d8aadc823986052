#pragma once

#include <optional>

#include "Effects/EffectType.h"

namespace vantro {

// The frame in a 2 × 2 grid of half-size copies under the "colors4" tint (multiplied), zoomed.
class ColorPopEffect final : public EffectType {
  public:
    // The factory loads the tint ("colors4") and hands it in.
    ColorPopEffect(double width, double height, std::optional<Image> color1);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    const std::optional<Image>& color1() const { return color1_; }

  private:
    std::optional<Image> color1_;
};

}  // namespace vantro
