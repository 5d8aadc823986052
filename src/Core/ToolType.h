#pragma once

#include <cstddef>
#include <iterator>
#include <optional>

namespace vantro {

// The editor's three tools and their bottom tabs.
enum class ToolType : int { speed = 0, effect = 1, music = 2 };

// The tabs in their order on the bar. A new tool is a case above, a row here, its tab in the
// bar's form and its panel (the panels' switch does not compile without it).
struct ToolTab {
    ToolType tool;
    const char* name;  // as the tab is called on screen and to assistive technology
};

inline constexpr ToolTab kToolTabs[] = {
    {ToolType::speed, "Speed"},
    {ToolType::effect, "Effect"},
    {ToolType::music, "Music"},
};
inline constexpr std::size_t kToolCount = std::size(kToolTabs);

namespace detail {
constexpr bool toolTabsInOrder() {
    for (std::size_t i = 0; i < kToolCount; ++i) {
        if (static_cast<std::size_t>(kToolTabs[i].tool) != i)
            return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::toolTabsInOrder(), "the tabs' rows follow the tools' raw values");

// The tool of a tab's position (a raw value), nothing past the last tab.
inline std::optional<ToolType> toolTypeFromRaw(int raw) {
    if (raw >= 0 && static_cast<std::size_t>(raw) < kToolCount)
        return kToolTabs[raw].tool;
    return std::nullopt;
}

}  // namespace vantro
