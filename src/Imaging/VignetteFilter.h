#pragma once

#include "Imaging/NamedFilter.h"

namespace vantro::imaging {

// "CIVignette" (`inputIntensity` default 0, `inputRadius` default 1): darkens towards the corners
// of the input's extent, about its centre. With n the distance from the centre in units of the
// extent's half-diagonal (0 at the centre, 1 in the corners):
//   colour × max(0, 1 − intensity · n^(2·√radius))        alpha kept
// Radius 1 is the plain quadratic falloff of a lens (1 − intensity·n²); a larger radius raises
// the power, which keeps the middle of the picture clear and gathers the darkening into the
// corners. The old-film look (radius 9, intensity 1…1.4) is n⁶: the central two thirds of the
// frame (n ≤ ⅔) keep at least 87 % of their brightness, the middles of the short sides of a
// 16:9 frame 38–56 %, the corners go black. An infinite input, a radius ≤ 0, a zero
// intensity or non-finite values leave the input unchanged.
class VignetteFilter : public NamedFilter {
  public:
    VignetteFilter() : NamedFilter(FilterName::vignette) {}
    std::optional<Image> outputImage() const override;
};

}  // namespace vantro::imaging
