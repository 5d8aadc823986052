#pragma once

#include <optional>

#include "Effects/EffectType.h"

namespace vantro {

// A rainbow image sliding up and down over the zoomed frame (screen blend), a triangle wave with
// an 8-second cycle.
class RainbowEffect final : public EffectType {
  public:
    RainbowEffect(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    // The phase a for output time t: 0 ≤ a ≤ 4, rising over one 4-second period and falling over
    // the next (the time truncated towards zero). A time that is not finite gives 0.
    static double phase(double t);
    // How far the rainbow is moved up at time t: phase(t) × translationPart.
    double offset(double t) const { return phase(t) * translationPart_; }

    const std::optional<Image>& rainbow() const { return rainbow_; }
    int period() const { return period_; }
    double translationPart() const { return translationPart_; }

  private:
    std::optional<Image> rainbow_;
    int period_ = 4;
    double translationPart_;
};

}  // namespace vantro
