#pragma once

#include <stdexcept>

#include "Effects/Effect.h"
#include "Imaging/FilterName.h"

namespace vantro {

// How the footage time follows the output time (see FootageTime.h).
enum class FootageClock { restartingOnce, looping };

// What tells one footage effect from another.
struct FootageLook {
    Effect effect;            // the kind, whose colour its timeline strokes take
    const char* footageName;  // the resource footage "<name>.mov"
    FilterName blendFilter;   // footage ("inputImage") over the frame ("inputBackgroundImage")
    FootageClock clock;
};

inline constexpr FootageLook kFootageLooks[] = {
    {Effect::snow, "snow", FilterName::screenBlendMode, FootageClock::restartingOnce},
    {Effect::lights, "lights", FilterName::screenBlendMode, FootageClock::restartingOnce},
    {Effect::space, "space", FilterName::screenBlendMode, FootageClock::restartingOnce},
    {Effect::flare, "flare", FilterName::multiplyBlendMode, FootageClock::looping},
};

// The row of that kind. Evaluated at compile time, a kind without a row fails the build.
constexpr const FootageLook& footageLook(Effect kind) {
    for (const FootageLook& look : kFootageLooks) {
        if (look.effect == kind)
            return look;
    }
    throw std::invalid_argument("not a footage effect");
}

}  // namespace vantro
