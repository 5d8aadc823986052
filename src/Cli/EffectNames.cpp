/*
 * Translates between effect names and effect values, and hands out effect instances for one frame
 * size. A single table feeds both the list of names and the lookup, so a row added there reaches
 * both, and its order is the order in which names are listed.
 */
#include "Cli/EffectNames.h"

#include <utility>

#include "Effects/EffectFactory.h"

namespace vantro {
namespace {

const std::vector<std::pair<std::string, Effect>>& table() {
    static const std::vector<std::pair<std::string, Effect>> names = {
        {"none", Effect::none},
        {"glitch", Effect::glitch},
        {"colorMirror", Effect::colorMirror},
        {"colorMirror2", Effect::colorMirror2},
        {"snow", Effect::snow},
        {"colorPop", Effect::colorPop},
        {"lights", Effect::lights},
        {"space", Effect::space},
        {"flare", Effect::flare},
        {"separate", Effect::separate},
        {"black3", Effect::black3},
        {"colorPop9", Effect::colorPop9},
        {"oldFilm", Effect::oldFilm},
        {"rainbow", Effect::rainbow},
    };
    return names;
}

}  // namespace

// Built from the table on the first call and kept for the life of the process, so the returned
// reference stays valid.
const std::vector<std::string>& effectCaseNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, effect] : table())
            out.push_back(name);
        return out;
    }();
    return names;
}

// The match is exact and case-sensitive: "none" gives Effect::none, while "Glitch" gives no value
// at all, so callers can tell no effect from an unknown name.
std::optional<Effect> effectFromCaseName(const std::string& name) {
    for (const auto& [n, effect] : table()) {
        if (n == name)
            return effect;
    }
    return std::nullopt;
}

EffectShelf::EffectShelf(Size frameSize)
    : factory_(std::make_shared<EffectFactory>(frameSize.width, frameSize.height)) {}

std::shared_ptr<EffectType> EffectShelf::effect(Effect kind) const {
    return factory_->effectFor(kind);
}

}  // namespace vantro
