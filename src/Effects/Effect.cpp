#include "Effects/Effect.h"

#include "Effects/EffectTable.h"

namespace vantro {

const std::vector<Effect>& allCases() {
    static const std::vector<Effect> cases = [] {
        std::vector<Effect> all;
        for (const EffectRow& row : effectTable())
            all.push_back(row.effect);
        return all;
    }();
    return cases;
}

const std::vector<Effect>& selectableEffects() {
    // Decided by the icon's name rather than by the file on disk, so that a damaged resource
    // folder leaves every effect pickable (the tile then shows its title only).
    static const std::vector<Effect> cases = [] {
        std::vector<Effect> withIcon;
        for (const EffectRow& row : effectTable()) {
            if (row.iconName)
                withIcon.push_back(row.effect);
        }
        return withIcon;
    }();
    return cases;
}

std::string caseName(Effect effect) {
    return effectRow(effect).caseName;
}

std::optional<Effect> effectFromCaseName(std::string_view name) {
    for (const EffectRow& row : effectTable()) {
        if (name == row.caseName)
            return row.effect;
    }
    return std::nullopt;
}

std::string title(Effect effect) {
    return effectRow(effect).title;
}

std::optional<std::string> iconName(Effect effect) {
    const char* name = effectRow(effect).iconName;
    if (!name)
        return std::nullopt;
    return std::string(name);
}

std::optional<Image> icon(Effect effect) {
    auto name = iconName(effect);
    if (!name)
        return std::nullopt;
    return Image::fromResource(*name);
}

Color timeLineColor(Effect effect) {
    return effectRow(effect).color;
}

}  // namespace vantro
