#pragma once

#include "Imaging/NamedFilter.h"

namespace vantro::imaging {

// "CIPhotoEffectMono": grey = 0.299 R + 0.587 G + 0.114 B (Rec. 601 luma of the encoded
// values), alpha kept. Being linear, it applies to premultiplied colours directly.
class PhotoEffectMonoFilter : public NamedFilter {
  public:
    PhotoEffectMonoFilter() : NamedFilter(FilterName::photoEffectMono) {}
    std::optional<Image> outputImage() const override;
};

}  // namespace vantro::imaging
