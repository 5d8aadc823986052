#include "Effects/Effect.h"

namespace vantro {

namespace {

struct EffectInfo {
    const char* caseName;
    const char* title;
    const char* iconName;  // null: no icon
    Color color;
};

const EffectInfo& info(Effect effect) {
    static const EffectInfo table[] = {
        {"none", "", nullptr, Color::clear()},
        {"glitch", "Glitch", "glitch", Color::fromRGB255(172, 0, 204, 0.5f)},
        {"colorMirror", "Color Mirror", "colormirror1", Color::fromRGB255(10, 132, 255, 0.5f)},
        {"colorMirror2", "Color Mirror2", "colormirror2", Color::fromRGB255(250, 0, 44, 0.5f)},
        {"snow", "Snow", "snow", Color::fromRGB255(100, 210, 255, 0.5f)},
        {"colorPop", "Color Pop", "colorPop4", Color::fromRGB255(251, 174, 66, 0.5f)},
        {"lights", "Lights", "lights", Color::fromRGB255(255, 214, 10, 0.5f)},
        {"space", "Space", "space", Color::fromRGB255(77, 0, 173, 0.5f)},
        {"flare", "Flare", "flare", Color::fromRGB255(255, 1, 153, 0.5f)},
        {"separate", "Separate", "separate", Color::fromRGB255(50, 215, 75, 0.5f)},
        {"black3", "Black 3", "black3", Color::fromRGB255(36, 142, 112, 0.5f)},
        {"colorPop9", "Color Pop 9", "colorPop9", Color::fromRGB255(255, 101, 86, 0.5f)},
        {"oldFilm", "Old Film", "oldFilm3X", Color::fromRGB255(95, 5, 148, 0.5f)},
        {"rainbow", "Raindow", "rainbow", Color::fromRGB255(250, 0, 44, 0.5f)},
    };
    auto index = static_cast<size_t>(effect);
    return index < std::size(table) ? table[index] : table[0];
}

}  // namespace

const std::vector<Effect>& allCases() {
    static const std::vector<Effect> cases = [] {
        std::vector<Effect> all;
        for (int i = 0; i <= static_cast<int>(Effect::rainbow); ++i)
            all.push_back(static_cast<Effect>(i));
        return all;
    }();
    return cases;
}

const std::vector<Effect>& selectableEffects() {
    // Decided by the icon's name rather than by the file on disk, so that a damaged resource
    // folder leaves every effect pickable (the tile then shows its title only).
    static const std::vector<Effect> cases = [] {
        std::vector<Effect> withIcon;
        for (Effect e : allCases()) {
            if (iconName(e))
                withIcon.push_back(e);
        }
        return withIcon;
    }();
    return cases;
}

std::string caseName(Effect effect) {
    return info(effect).caseName;
}

std::optional<Effect> effectFromCaseName(std::string_view name) {
    for (Effect e : allCases()) {
        if (name == info(e).caseName)
            return e;
    }
    return std::nullopt;
}

std::string title(Effect effect) {
    return info(effect).title;
}

std::optional<std::string> iconName(Effect effect) {
    const char* name = info(effect).iconName;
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
    return info(effect).color;
}

}  // namespace vantro
