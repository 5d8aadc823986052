#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Imaging/Geometry.h"

namespace vantro {

// The file types an export writes (the platform's identifiers).
inline constexpr const char* kAVFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline constexpr const char* kAVFileTypeMPEG4 = "public.mpeg-4";

// One container an export can write: its file type, FFmpeg's muxer and the file extension. Both
// carry H.264 + AAC with the index first.
struct ExportContainer {
    const char* fileType;
    const char* muxer;
    const char* extension;  // without the dot
};

inline constexpr std::array<ExportContainer, 2> kExportContainers{{
    {kAVFileTypeQuickTimeMovie, "mov", "mov"},
    {kAVFileTypeMPEG4, "mp4", "mp4"},
}};

// The default container, a QuickTime movie.
inline constexpr const ExportContainer& kDefaultExportContainer = kExportContainers[0];

// Nothing for a file type or extension (without the dot, any case) no export writes.
const ExportContainer* exportContainerOfFileType(std::string_view fileType);
const ExportContainer* exportContainerOfExtension(std::string_view extension);

// The encoder's constant-quality settings: x264's CRF and preset.
enum class ExportQuality { standard, high, best };
struct ExportEncoderSettings {
    int crf;
    const char* preset;
};
ExportEncoderSettings encoderSettingsOf(ExportQuality quality);
const char* nameOf(ExportQuality quality);  // "standard", "high", "best"
std::optional<ExportQuality> exportQualityNamed(std::string_view name);

// The picture and the rate an export writes, where they differ from the composition's.
struct ExportVideoSettings {
    // The largest picture, as a box the upright picture is fitted into keeping its proportions
    // (0 × 0: the composition's render size). Never larger than the render size.
    Size maximumSize{};
    // Frames per second; 0: the composition's own rate. Above the source's rate, the new frames are
    // made as the video composition's smoothing says.
    int frameRate = 0;
    ExportQuality quality = ExportQuality::high;
};

// The encoded picture size for a render size under a box (both even, at least 2, the proportions
// kept to within a pixel); the render size itself (made even) for an empty box or one it fits in.
struct PictureSize {
    int width = 0, height = 0;
    bool operator==(const PictureSize&) const = default;
};
PictureSize exportPictureSize(Size renderSize, Size maximumSize = {});

}  // namespace vantro
