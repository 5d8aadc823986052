#include "Engine/ExportOptions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantro {
namespace {

struct SizeRow {
    ExportSize size;
    const char* name;
    int shortSide;
};

constexpr std::array<SizeRow, 5> kSizes{{
    {ExportSize::original, "original", 0},
    {ExportSize::p2160, "2160p", 2160},
    {ExportSize::p1080, "1080p", 1080},
    {ExportSize::p720, "720p", 720},
    {ExportSize::p480, "480p", 480},
}};

double shortSideOf(Size s) {
    return std::min(s.width, s.height);
}

std::string sizeText(Size s) {
    return std::to_string(static_cast<int>(std::lround(s.width))) + "x" +
           std::to_string(static_cast<int>(std::lround(s.height)));
}

}  // namespace

int shortSideOf(ExportSize size) {
    for (const auto& row : kSizes) {
        if (row.size == size)
            return row.shortSide;
    }
    return 0;
}

const char* nameOf(ExportSize size) {
    for (const auto& row : kSizes) {
        if (row.size == size)
            return row.name;
    }
    return kSizes[0].name;
}

std::optional<ExportSize> exportSizeNamed(std::string_view name) {
    for (const auto& row : kSizes) {
        if (name == row.name)
            return row.size;
    }
    return std::nullopt;
}

std::vector<ExportSize> offeredSizes(Size renderSize) {
    std::vector<ExportSize> sizes{ExportSize::original};
    for (const auto& row : kSizes) {
        if (row.shortSide > 0 && row.shortSide < shortSideOf(renderSize))
            sizes.push_back(row.size);
    }
    return sizes;
}

std::optional<std::string> whyImpossible(const ExportOptions& options, Size renderSize) {
    const int side = shortSideOf(options.size);
    if (side > 0 && side > std::lround(shortSideOf(renderSize)))
        return std::string("the video is ") + sizeText(renderSize) + ": it cannot give " +
               nameOf(options.size) + " without enlarging it";
    if (side == 0 && options.box.width > 0 && options.box.height > 0) {
        if (options.box.width < 2 || options.box.height < 2)
            return "a picture of " + sizeText(options.box) + " is too small";
        const double scale = std::min(options.box.width / std::max(1.0, renderSize.width),
                                      options.box.height / std::max(1.0, renderSize.height));
        if (scale > 1 + 1e-9)
            return "the video is " + sizeText(renderSize) + ": it cannot fill " +
                   sizeText(options.box) + " without enlarging it";
    }
    if (options.frameRate < 0 || options.frameRate > kMaximumExportFrameRate)
        return "a frame rate of " + std::to_string(options.frameRate) + " is outside 1 … " +
               std::to_string(kMaximumExportFrameRate);
    return std::nullopt;
}

ExportVideoSettings videoSettingsFor(const ExportOptions& options, Size renderSize) {
    ExportVideoSettings settings;
    settings.frameRate = options.frameRate;
    settings.quality = options.quality;
    const int side = shortSideOf(options.size);
    const double sourceSide = shortSideOf(renderSize);
    if (side > 0 && sourceSide > side) {
        const double scale = side / sourceSide;
        settings.maximumSize = {renderSize.width * scale, renderSize.height * scale};
    } else if (side == 0) {
        settings.maximumSize = options.box;
    }
    return settings;
}

ExportOptions loadExportOptions(const UserDefaults& defaults) {
    ExportOptions options;
    auto stored = defaults.arrayForKey(kExportOptionsKey);
    if (!stored || stored->size() != 4)
        return options;
    const auto* size = std::get_if<std::string>(&(*stored)[0]);
    const auto* rate = std::get_if<long long>(&(*stored)[1]);
    const auto* format = std::get_if<std::string>(&(*stored)[2]);
    const auto* quality = std::get_if<std::string>(&(*stored)[3]);
    if (size) {
        if (auto named = exportSizeNamed(*size))
            options.size = *named;
    }
    if (rate && *rate >= 0 && *rate <= kMaximumExportFrameRate)
        options.frameRate = static_cast<int>(*rate);
    if (format) {
        if (const auto* container = exportContainerOfExtension(*format))
            options.container = container;
    }
    if (quality) {
        if (auto named = exportQualityNamed(*quality))
            options.quality = *named;
    }
    return options;
}

void storeExportOptions(UserDefaults& defaults, const ExportOptions& options) {
    defaults.setArray(kExportOptionsKey, {DefaultsValue(std::string(nameOf(options.size))),
                                          DefaultsValue(static_cast<long long>(options.frameRate)),
                                          DefaultsValue(std::string(options.container->extension)),
                                          DefaultsValue(std::string(nameOf(options.quality)))});
}

}  // namespace vantro
