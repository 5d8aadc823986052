#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Color.h"
#include "Imaging/Image.h"

namespace vantro {

// The kinds of effect, in the order the picker and the saved ordinals use. A new kind goes before
// `count` and gets its row in the effect table (EffectTable.h), or the build stops.
enum class Effect {
    none,
    glitch,
    colorMirror,
    colorMirror2,
    snow,
    colorPop,
    lights,
    space,
    flare,
    separate,
    black3,
    colorPop9,
    oldFilm,
    rainbow,
    count,  // not a kind: how many there are
};

// Every case in declaration order.
const std::vector<Effect>& allCases();
// The cases that have an icon, in declaration order: the picker's items (all but none).
const std::vector<Effect>& selectableEffects();

// The case's own name ("none", "glitch", "colorMirror" … "rainbow"), as files and the command
// line name it, and back.
std::string caseName(Effect effect);
std::optional<Effect> effectFromCaseName(std::string_view name);

// The picker's caption ("" for none; "Raindow" is the rainbow's title as shipped).
std::string title(Effect effect);
// The resource image name of the icon; nothing for none.
std::optional<std::string> iconName(Effect effect);
// The icon loaded from the resource images; nothing for none or when the image does not load.
std::optional<Image> icon(Effect effect);
// The colour of the effect's strokes on the video timeline (transparent for none).
Color timeLineColor(Effect effect);

}  // namespace vantro
