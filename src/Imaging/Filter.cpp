#include "Imaging/Filter.h"

#include "Imaging/BlendFilter.h"
#include "Imaging/PhotoEffectMonoFilter.h"
#include "Imaging/StripesGeneratorFilter.h"
#include "Imaging/VignetteFilter.h"

namespace vantro {

using imaging::BlendKind;

std::unique_ptr<Filter> Filter::make(const std::string& name) {
    static const std::pair<const char*, BlendKind> blends[] = {
        {"CIScreenBlendMode", BlendKind::Screen},
        {"CIMultiplyBlendMode", BlendKind::Multiply},
        {"CILightenBlendMode", BlendKind::Lighten},
        {"CIDarkenBlendMode", BlendKind::Darken},
        {"CISourceAtopCompositing", BlendKind::SourceAtop},
        {"CIMinimumCompositing", BlendKind::Minimum},
        {"CIMaximumCompositing", BlendKind::Maximum},
    };
    for (const auto& [filterName, kind] : blends) {
        if (name == filterName)
            return std::make_unique<imaging::BlendFilter>(name, kind);
    }
    if (name == "CIPhotoEffectMono")
        return std::make_unique<imaging::PhotoEffectMonoFilter>();
    if (name == "CIVignette")
        return std::make_unique<imaging::VignetteFilter>();
    if (name == "CIStripesGenerator")
        return std::make_unique<imaging::StripesGeneratorFilter>();
    return nullptr;
}

std::unique_ptr<Filter> Filter::make(const std::string& name,
                                     const std::map<std::string, FilterValue>& inputs) {
    auto filter = make(name);
    if (filter) {
        for (const auto& [key, value] : inputs)
            filter->setValue(key, value);
    }
    return filter;
}

}  // namespace vantro
