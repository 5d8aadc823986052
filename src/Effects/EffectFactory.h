#pragma once

#include <memory>

#include "Effects/Black3Effect.h"
#include "Effects/ColorMirror2Effect.h"
#include "Effects/ColorMirrorEffect.h"
#include "Effects/ColorPop9Effect.h"
#include "Effects/ColorPopEffect.h"
#include "Effects/Effect.h"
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

// One ready-built instance of every effect, all for the frame size of one video; a kind always
// maps to the same instance, so slices painted with one kind share it. Built on the main thread
// (the glitch effect schedules its text there).
class EffectFactory {
  public:
    EffectFactory(double width, double height);
    EffectFactory(const EffectFactory&) = delete;
    EffectFactory& operator=(const EffectFactory&) = delete;

    // The field of the same name (oldFilm gives oldFilf).
    std::shared_ptr<EffectType> effectFor(Effect effect) const;

    const std::shared_ptr<NoneEffect> none;
    const std::shared_ptr<Glitch> glitch;
    const std::shared_ptr<SnowFilter> snow;
    const std::shared_ptr<LightsEffect> lights;
    const std::shared_ptr<SpaceEffect> space;
    const std::shared_ptr<ColorMirrorEffect> colorMirror;
    const std::shared_ptr<ColorMirror2Effect> colorMirror2;
    const std::shared_ptr<FlareEffect> flare;
    const std::shared_ptr<ColorPopEffect> colorPop;
    const std::shared_ptr<SeparateEffect> separate;
    const std::shared_ptr<OldFilmEffect> oldFilf;
    const std::shared_ptr<ColorPop9Effect> colorPop9;
    const std::shared_ptr<RainbowEffect> rainbow;
    const std::shared_ptr<Black3Effect> black3;
};

}  // namespace vantro
