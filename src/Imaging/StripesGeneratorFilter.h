#pragma once

#include "Imaging/NamedFilter.h"

namespace vantro::imaging {

// "CIStripesGenerator": endless vertical stripes `inputWidth` wide (default 80), `inputColor0`
// (default white) on [cx + 2kw, cx + (2k+1)w) and `inputColor1` (default black) between, with
// cx = `inputCenter`.x (default (150, 150)). `inputSharpness` (default 1; 0...1) sets how much
// of each stripe is a smoothstep transition: 1 gives hard edges, 0 a smooth wave across the
// whole stripe. A non-positive or non-finite width gives no output.
class StripesGeneratorFilter : public NamedFilter {
  public:
    StripesGeneratorFilter() : NamedFilter(FilterName::stripesGenerator) {}
    std::optional<Image> outputImage() const override;
};

}  // namespace vantro::imaging
