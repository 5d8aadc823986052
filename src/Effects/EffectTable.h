#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "Core/Color.h"
#include "Effects/Effect.h"

namespace vantro {

class EffectType;

// Everything the picker, the command line, the artwork and the factory know of one kind of
// effect. A new effect is a case in Effect, a row in the table (EffectTable.cpp) and its own
// class: the build checks that the table has a row for every case, in the enumeration's order.
struct EffectRow {
    Effect effect;
    const char* caseName;  // as files and the command line name it
    const char* title;     // the picker's caption
    const char* iconName;  // the icon's resource image; null: not in the picker (none)
    Color color;           // its strokes on the video timeline
    double iconSeconds;    // the output time the effect's icon is drawn at
    std::shared_ptr<EffectType> (*make)(double width, double height);
};

inline constexpr std::size_t kEffectCount = static_cast<std::size_t>(Effect::count);

// The rows, in the enumeration's order.
const std::array<EffectRow, kEffectCount>& effectTable();
// The row of EFFECT (none's for a value outside the enumeration).
const EffectRow& effectRow(Effect effect);

}  // namespace vantro
