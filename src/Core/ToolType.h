#pragma once

#include <optional>

namespace vantro {

// The editor's three tools and their bottom tabs.
enum class ToolType : int { speed = 0, effect = 1, music = 2 };

inline std::optional<ToolType> toolTypeFromRaw(int raw) {
    if (raw >= 0 && raw <= 2)
        return static_cast<ToolType>(raw);
    return std::nullopt;
}

}  // namespace vantro
