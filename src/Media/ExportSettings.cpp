#include "Media/ExportSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vantro {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct QualityRow {
    ExportQuality quality;
    const char* name;
    ExportEncoderSettings encoder;
};

// Measured on 10 s of 1080p30 (testsrc2, two cores); the README lists the sizes and times.
// High is the editor's long-standing setting; Standard trades a little fidelity for a file a
// third the size; Best spends the time of a slower preset on the finest detail.
constexpr std::array<QualityRow, 3> kQualities{{
    {ExportQuality::standard, "standard", {23, "veryfast"}},
    {ExportQuality::high, "high", {18, "veryfast"}},
    {ExportQuality::best, "best", {16, "medium"}},
}};

// The nearest even size, within the box's side.
int evenWithin(double value, double side) {
    const int rounded = static_cast<int>(std::lround(value / 2)) * 2;
    return std::max(2, std::min(rounded, static_cast<int>(side) & ~1));
}

}  // namespace

const ExportContainer* exportContainerOfFileType(std::string_view fileType) {
    for (const auto& c : kExportContainers) {
        if (fileType == c.fileType)
            return &c;
    }
    return nullptr;
}

const ExportContainer* exportContainerOfExtension(std::string_view extension) {
    for (const auto& c : kExportContainers) {
        if (equalIgnoringCase(extension, c.extension))
            return &c;
    }
    return nullptr;
}

ExportEncoderSettings encoderSettingsOf(ExportQuality quality) {
    for (const auto& row : kQualities) {
        if (row.quality == quality)
            return row.encoder;
    }
    return kQualities[1].encoder;
}

const char* nameOf(ExportQuality quality) {
    for (const auto& row : kQualities) {
        if (row.quality == quality)
            return row.name;
    }
    return kQualities[1].name;
}

std::optional<ExportQuality> exportQualityNamed(std::string_view name) {
    for (const auto& row : kQualities) {
        if (equalIgnoringCase(name, row.name))
            return row.quality;
    }
    return std::nullopt;
}

PictureSize exportPictureSize(Size renderSize, Size maximumSize) {
    const double w = std::max(1.0, renderSize.width), h = std::max(1.0, renderSize.height);
    double scale = 1;
    if (maximumSize.width > 0 && maximumSize.height > 0)
        scale = std::min({1.0, maximumSize.width / w, maximumSize.height / h});
    if (scale >= 1) {
        // 4:2:0 needs even sizes; an odd render size loses its last row or column.
        return {std::max(2, static_cast<int>(std::lround(w)) & ~1),
                std::max(2, static_cast<int>(std::lround(h)) & ~1)};
    }
    return {evenWithin(w * scale, maximumSize.width), evenWithin(h * scale, maximumSize.height)};
}

}  // namespace vantro
