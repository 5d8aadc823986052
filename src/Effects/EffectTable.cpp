#include "Effects/EffectTable.h"

#include "Effects/Black3Effect.h"
#include "Effects/ColorMirrorEffect.h"
#include "Effects/ColorPop9Effect.h"
#include "Effects/ColorPopEffect.h"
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

namespace {

template <class T>
std::shared_ptr<EffectType> make(double width, double height) {
    return std::make_shared<T>(width, height);
}

template <Effect variant>
std::shared_ptr<EffectType> makeColorMirror(double width, double height) {
    return std::make_shared<ColorMirrorEffect>(width, height, variant);
}

std::shared_ptr<EffectType> makeColorPop(double width, double height) {
    return std::make_shared<ColorPopEffect>(width, height, Image::fromResource("colors4"));
}

constexpr Color stroke(int r, int g, int b) {
    return Color::fromRGB255(r, g, b, 0.5f);
}

// "Raindow" is the rainbow's title as shipped.
constexpr EffectRow kRows[] = {
    {Effect::none, "none", "", nullptr, Color::clear(), 0, make<NoneEffect>},
    {Effect::glitch, "glitch", "Glitch", "glitch", stroke(172, 0, 204), 0, make<Glitch>},
    {Effect::colorMirror, "colorMirror", "Color Mirror", "colormirror1", stroke(10, 132, 255), 0,
     makeColorMirror<Effect::colorMirror>},
    {Effect::colorMirror2, "colorMirror2", "Color Mirror2", "colormirror2", stroke(250, 0, 44), 0,
     makeColorMirror<Effect::colorMirror2>},
    {Effect::snow, "snow", "Snow", "snow", stroke(100, 210, 255), 2.0, make<SnowFilter>},
    {Effect::colorPop, "colorPop", "Color Pop", "colorPop4", stroke(251, 174, 66), 0, makeColorPop},
    {Effect::lights, "lights", "Lights", "lights", stroke(255, 214, 10), 2.0, make<LightsEffect>},
    {Effect::space, "space", "Space", "space", stroke(77, 0, 173), 2.0, make<SpaceEffect>},
    {Effect::flare, "flare", "Flare", "flare", stroke(255, 1, 153), 1.0, make<FlareEffect>},
    {Effect::separate, "separate", "Separate", "separate", stroke(50, 215, 75), 0,
     make<SeparateEffect>},
    {Effect::black3, "black3", "Black 3", "black3", stroke(36, 142, 112), 0.35, make<Black3Effect>},
    {Effect::colorPop9, "colorPop9", "Color Pop 9", "colorPop9", stroke(255, 101, 86), 0,
     make<ColorPop9Effect>},
    {Effect::oldFilm, "oldFilm", "Old Film", "oldFilm3X", stroke(95, 5, 148), 0,
     make<OldFilmEffect>},
    {Effect::rainbow, "rainbow", "Raindow", "rainbow", stroke(250, 0, 44), 2.6,
     make<RainbowEffect>},
};

static_assert(std::size(kRows) == kEffectCount, "every case of Effect needs its row in kRows");

constexpr bool rowsFollowTheEnumeration() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        // Makers are not compared here: with the sanitizers on, GCC does not fold a function's
        // address in a constant expression. Every row names its maker where it is written.
        if (static_cast<std::size_t>(kRows[i].effect) != i || !kRows[i].caseName || !kRows[i].title)
            return false;
    }
    return true;
}
static_assert(rowsFollowTheEnumeration(),
              "the rows follow the enumeration's order, each with its names");

constexpr std::array<EffectRow, kEffectCount> toArray() {
    std::array<EffectRow, kEffectCount> rows{};
    for (std::size_t i = 0; i < kEffectCount; ++i)
        rows[i] = kRows[i];
    return rows;
}

constexpr std::array<EffectRow, kEffectCount> kTable = toArray();

}  // namespace

const std::array<EffectRow, kEffectCount>& effectTable() {
    return kTable;
}

const EffectRow& effectRow(Effect effect) {
    const auto index = static_cast<std::size_t>(effect);
    return index < kTable.size() ? kTable[index] : kTable[0];
}

}  // namespace vantro
