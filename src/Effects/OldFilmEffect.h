#pragma once

#include "Effects/EffectType.h"

namespace vantro {

// Black-and-white film: the mono frame, zoomed, under a vignette whose strength flickers with a
// fresh random draw on every call.
class OldFilmEffect final : public EffectType {
  public:
    using EffectType::EffectType;

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;
    // The recipe for a given vignette intensity (apply draws it from [1.0, 1.4)).
    Image applyWithIntensity(const Image& image, double intensity) const;
};

}  // namespace vantro
