/*
 * Binds the shared recorder template to Segment::effect, so the values it gathers per slice are
 * effect pointers, which effects() exposes.
 */
#pragma once

#include <memory>

#include "Engine/EffectStatePlayer.h"
#include "Engine/StatePlayerImpl.h"

namespace vantro {

class EffectStatePlayerImpl final
    : public StatePlayerImpl<EffectStatePlayer, EffectState, std::shared_ptr<EffectType>,
                             &Segment::effect> {
  public:
    const std::optional<std::vector<std::shared_ptr<EffectType>>>& effects() const override {
        return values();
    }
};

}  // namespace vantro
