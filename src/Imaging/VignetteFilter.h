#pragma once

#include "Imaging/NamedFilter.h"

namespace vantro::imaging {

// "CIVignette" (`inputIntensity` default 0, `inputRadius` default 1): natural cos⁴ vignetting
// about the centre of the input's extent. With n the distance from the centre in units of the
// extent's half-diagonal and tan θ = n·√radius / 2:
//   colour × max(0, 1 + intensity·(cos⁴θ − 1)),   cos⁴θ = 1 / (1 + n²·radius/4)²
// alpha kept. An infinite input, or non-finite values, leave the input unchanged.
class VignetteFilter : public NamedFilter {
  public:
    VignetteFilter() : NamedFilter("CIVignette") {}
    std::optional<Image> outputImage() const override;
};

}  // namespace vantro::imaging
