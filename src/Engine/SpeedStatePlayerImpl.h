/*
 * Fits the shared recorder template to slice speeds, adding only the accessor that exposes the
 * collected values.
 */
#pragma once

#include "Engine/SpeedStatePlayer.h"
#include "Engine/StatePlayerImpl.h"

namespace vantro {

class SpeedStatePlayerImpl final
    : public StatePlayerImpl<SpeedStatePlayer, SpeedState, double, &Segment::speed> {
  public:
    const std::optional<std::vector<double>>& speeds() const override { return values(); }
};

}  // namespace vantro
