#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace vantro {

// The filters the effects can ask for. Effects name them through this enum, so a misspelt
// filter fails the build instead of passing the frame through unfiltered.
enum class FilterName {
    screenBlendMode,
    multiplyBlendMode,
    lightenBlendMode,
    darkenBlendMode,
    sourceAtopCompositing,
    minimumCompositing,
    maximumCompositing,
    photoEffectMono,
    vignette,
    stripesGenerator,
};

namespace imaging {

struct FilterNameEntry {
    FilterName id;
    std::string_view name;
};

// Each filter's own name, the one `Filter::name()` gives, in the enum's order.
inline constexpr FilterNameEntry kFilterNames[] = {
    {FilterName::screenBlendMode, "CIScreenBlendMode"},
    {FilterName::multiplyBlendMode, "CIMultiplyBlendMode"},
    {FilterName::lightenBlendMode, "CILightenBlendMode"},
    {FilterName::darkenBlendMode, "CIDarkenBlendMode"},
    {FilterName::sourceAtopCompositing, "CISourceAtopCompositing"},
    {FilterName::minimumCompositing, "CIMinimumCompositing"},
    {FilterName::maximumCompositing, "CIMaximumCompositing"},
    {FilterName::photoEffectMono, "CIPhotoEffectMono"},
    {FilterName::vignette, "CIVignette"},
    {FilterName::stripesGenerator, "CIStripesGenerator"},
};

constexpr bool filterNamesInEnumOrder() {
    for (size_t i = 0; i < std::size(kFilterNames); ++i) {
        if (static_cast<size_t>(kFilterNames[i].id) != i)
            return false;
    }
    return static_cast<size_t>(FilterName::stripesGenerator) + 1 == std::size(kFilterNames);
}
static_assert(filterNamesInEnumOrder(), "one entry per filter, in the enum's order");

}  // namespace imaging

// The filter's own name ("CIScreenBlendMode" for screenBlendMode).
constexpr std::string_view filterName(FilterName id) {
    return imaging::kFilterNames[static_cast<size_t>(id)].name;
}

// The filter of that own name; nothing for a name no filter has.
constexpr std::optional<FilterName> filterNamed(std::string_view name) {
    for (const auto& entry : imaging::kFilterNames) {
        if (entry.name == name)
            return entry.id;
    }
    return std::nullopt;
}

}  // namespace vantro
