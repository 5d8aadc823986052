/*
 * Creates filters from an enum value or a text name, with or without initial inputs. The text
 * overloads translate the name and then use the enum overload, so the one switch there does all
 * the construction.
 */
#include "Imaging/Filter.h"

#include "Core/Console.h"
#include "Imaging/BlendFilter.h"
#include "Imaging/PhotoEffectMonoFilter.h"
#include "Imaging/StripesGeneratorFilter.h"
#include "Imaging/VignetteFilter.h"

namespace vantro {

using imaging::BlendFilter;
using imaging::BlendKind;

namespace {

// Sets the inputs in the map's key order. A null filter passes straight through, so an unknown
// text name still reaches the caller as null and its inputs are ignored.
std::unique_ptr<Filter> withInputs(std::unique_ptr<Filter> filter,
                                   const std::map<std::string, FilterValue>& inputs) {
    if (filter) {
        for (const auto& [key, value] : inputs)
            filter->setValue(key, value);
    }
    return filter;
}

// Screen is the fallback for a name without a row. The switch in Filter::make calls this only for
// the seven names listed, so a new blend needs a row here besides its case there, or it would
// silently blend as Screen.
BlendKind blendKind(FilterName name) {
    static constexpr std::pair<FilterName, BlendKind> kinds[] = {
        {FilterName::screenBlendMode, BlendKind::Screen},
        {FilterName::multiplyBlendMode, BlendKind::Multiply},
        {FilterName::lightenBlendMode, BlendKind::Lighten},
        {FilterName::darkenBlendMode, BlendKind::Darken},
        {FilterName::sourceAtopCompositing, BlendKind::SourceAtop},
        {FilterName::minimumCompositing, BlendKind::Minimum},
        {FilterName::maximumCompositing, BlendKind::Maximum},
    };
    for (const auto& [n, kind] : kinds) {
        if (n == name)
            return kind;
    }
    return BlendKind::Screen;
}

}  // namespace

std::unique_ptr<Filter> Filter::make(FilterName name) {
    // No default: a name added to the enum without a filter fails the build here.
    switch (name) {
        case FilterName::screenBlendMode:
        case FilterName::multiplyBlendMode:
        case FilterName::lightenBlendMode:
        case FilterName::darkenBlendMode:
        case FilterName::sourceAtopCompositing:
        case FilterName::minimumCompositing:
        case FilterName::maximumCompositing:
            return std::make_unique<BlendFilter>(name, blendKind(name));
        case FilterName::photoEffectMono:
            return std::make_unique<imaging::PhotoEffectMonoFilter>();
        case FilterName::vignette:
            return std::make_unique<imaging::VignetteFilter>();
        case FilterName::stripesGenerator:
            return std::make_unique<imaging::StripesGeneratorFilter>();
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return nullptr;
}

std::unique_ptr<Filter> Filter::make(FilterName name,
                                     const std::map<std::string, FilterValue>& inputs) {
    return withInputs(make(name), inputs);
}

std::unique_ptr<Filter> Filter::make(const std::string& name) {
    // The match is exact, including case: "CIVignette" gives vignette, "civignette" gives nothing.
    auto id = filterNamed(name);
    if (!id) {
        consoleLog("Filter: unknown filter name \"" + name + "\"");
        return nullptr;
    }
    return make(*id);
}

std::unique_ptr<Filter> Filter::make(const std::string& name,
                                     const std::map<std::string, FilterValue>& inputs) {
    return withInputs(make(name), inputs);
}

}  // namespace vantro
