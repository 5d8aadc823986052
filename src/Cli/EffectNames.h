#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Effects/Effect.h"
#include "Imaging/Geometry.h"

namespace vantro {

// The Effect case names the command line takes ("glitch", "colorMirror", … "rainbow"); they are
// read back with effectFromCaseName.
const std::vector<std::string>& effectCaseNames();

class EffectFactory;
class EffectType;

// The effects of one video, as the picker holds them: one factory for the frame size, so every
// stroke of a kind shares that kind's instance.
class EffectShelf {
  public:
    explicit EffectShelf(Size frameSize);
    std::shared_ptr<EffectType> effect(Effect kind) const;

  private:
    std::shared_ptr<EffectFactory> factory_;
};

}  // namespace vantro
