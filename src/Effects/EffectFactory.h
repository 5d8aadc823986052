#pragma once

#include <array>
#include <memory>

#include "Effects/Black3Effect.h"
#include "Effects/ColorMirrorEffect.h"
#include "Effects/ColorPop9Effect.h"
#include "Effects/ColorPopEffect.h"
#include "Effects/Effect.h"
#include "Effects/EffectTable.h"
#include "Effects/FlareEffect.h"
#include "Effects/Glitch.h"
#include "Effects/LightsEffect.h"
#include "Effects/NoneEffect.h"
#include "Effects/OldFilmEffect.h"
#include "Effects/RainbowEffect.h"
#include "Effects/SeparateEffect.h"
#include "Effects/SnowFilter.h"
#include "Effects/SpaceEffect.h"

namespace vantro {

// One ready-built instance of every effect of the effect table, all for the frame size of one
// video; a kind always maps to the same instance, so slices painted with one kind share it. Any
// thread may build one (the glitch effect schedules its text on the main queue).
class EffectFactory {
  public:
    EffectFactory(double width, double height);
    EffectFactory(const EffectFactory&) = delete;
    EffectFactory& operator=(const EffectFactory&) = delete;

    std::shared_ptr<EffectType> effectFor(Effect effect) const;
    // The instance as its own class, for what only that class offers (null for another class).
    template <class T>
    std::shared_ptr<T> effectAs(Effect effect) const {
        return std::dynamic_pointer_cast<T>(effectFor(effect));
    }

  private:
    std::array<std::shared_ptr<EffectType>, kEffectCount> effects_;
};

}  // namespace vantro
