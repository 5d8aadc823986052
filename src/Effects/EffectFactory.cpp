/*
 * Creates one effect object for each kind up front, all with the same width and height, and maps a
 * kind to its object. The construction work happens in the constructor; effectFor only hands out
 * another shared owner, so an effect can outlive the factory.
 */
#include "Effects/EffectFactory.h"

namespace vantro {

// Members are initialised in the order the header declares them, whatever the order here. If
// "colors4" does not load, the colour pop effect is still built and returns its frames unchanged.
EffectFactory::EffectFactory(double width, double height)
    : none(std::make_shared<NoneEffect>(width, height)),
      glitch(std::make_shared<Glitch>(width, height)),
      snow(std::make_shared<SnowFilter>(width, height)),
      lights(std::make_shared<LightsEffect>(width, height)),
      space(std::make_shared<SpaceEffect>(width, height)),
      colorMirror(std::make_shared<ColorMirrorEffect>(width, height)),
      colorMirror2(std::make_shared<ColorMirror2Effect>(width, height)),
      flare(std::make_shared<FlareEffect>(width, height)),
      colorPop(std::make_shared<ColorPopEffect>(width, height, Image::fromResource("colors4"))),
      separate(std::make_shared<SeparateEffect>(width, height)),
      oldFilf(std::make_shared<OldFilmEffect>(width, height)),
      colorPop9(std::make_shared<ColorPop9Effect>(width, height)),
      rainbow(std::make_shared<RainbowEffect>(width, height)),
      black3(std::make_shared<Black3Effect>(width, height)) {}

std::shared_ptr<EffectType> EffectFactory::effectFor(Effect effect) const {
    // There is no default label, so compilers that check enum switches can report a kind that has
    // no case.
    switch (effect) {
        case Effect::none:
            return none;
        case Effect::glitch:
            return glitch;
        case Effect::colorMirror:
            return colorMirror;
        case Effect::colorMirror2:
            return colorMirror2;
        case Effect::snow:
            return snow;
        case Effect::colorPop:
            return colorPop;
        case Effect::lights:
            return lights;
        case Effect::space:
            return space;
        case Effect::flare:
            return flare;
        case Effect::separate:
            return separate;
        case Effect::black3:
            return black3;
        case Effect::colorPop9:
            return colorPop9;
        case Effect::oldFilm:
            return oldFilf;
        case Effect::rainbow:
            return rainbow;
    }
    // Reached for a value outside the enumerators, such as one cast from a bad number. The caller
    // still gets an object, not a null pointer.
    return none;
}

}  // namespace vantro
