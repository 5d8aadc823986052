#pragma once

#include "Effects/EffectType.h"

namespace vantro {

// The effect of an unpainted slice: only the zoom.
class NoneEffect final : public EffectType {
  public:
    using EffectType::EffectType;
    Image apply(const Image& image, double time) const override;
};

}  // namespace vantro
