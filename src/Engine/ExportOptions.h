#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/UserDefaults.h"
#include "Imaging/Geometry.h"
#include "Media/ExportSettings.h"

namespace vantro {

// The picture sizes a save offers, named by the short side of the picture.
enum class ExportSize { original, p2160, p1080, p720, p480 };

// What the user chose for a save: size, frame rate, container and quality. Remembered in the
// setting "exportOptions".
struct ExportOptions {
    ExportSize size = ExportSize::original;
    // A box the picture is fitted into (vantro-render's --size WxH); used when size is original.
    Size box{};
    int frameRate = 0;  // 0: the source's own rate
    const ExportContainer* container = &kDefaultExportContainer;
    ExportQuality quality = ExportQuality::high;

    bool operator==(const ExportOptions& other) const {
        return size == other.size && box == other.box && frameRate == other.frameRate &&
               container == other.container && quality == other.quality;
    }
};

inline constexpr const char* kExportOptionsKey = "exportOptions";
// The frame rates a save offers besides the source's own.
inline constexpr int kOfferedFrameRates[] = {24, 30, 60};
inline constexpr int kMaximumExportFrameRate = 120;

// The picture's short side for a named size; 0 for the original.
int shortSideOf(ExportSize size);
// "original", "2160p", "1080p", "720p", "480p".
const char* nameOf(ExportSize size);
std::optional<ExportSize> exportSizeNamed(std::string_view name);

// The sizes worth offering for a picture of `renderSize`: the original and each named size
// smaller than it.
std::vector<ExportSize> offeredSizes(Size renderSize);
// Why the options cannot be written from a picture of `renderSize`, or nothing when they can:
// a size larger than the source, a frame rate out of 1 … 120.
std::optional<std::string> whyImpossible(const ExportOptions& options, Size renderSize);
// The picture box and rate for the export session.
ExportVideoSettings videoSettingsFor(const ExportOptions& options, Size renderSize);

// The remembered choice; the defaults for a missing or unreadable setting.
ExportOptions loadExportOptions(const UserDefaults& defaults);
void storeExportOptions(UserDefaults& defaults, const ExportOptions& options);

}  // namespace vantro
