#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Media/AudioMix.h"
#include "Media/ExportSettings.h"
#include "Media/MediaError.h"
#include "Media/MutableComposition.h"
#include "Media/VideoComposition.h"

namespace vantro {

inline constexpr const char* kAVAssetExportPresetHighestQuality =
    "AVAssetExportPresetHighestQuality";

enum class ExportStatus { unknown, waiting, exporting, completed, failed, cancelled };

// Writes a composition to a movie of one of kExportContainers: H.264 High (constant quality) and
// AAC-LC stereo. The file is written under a temporary name beside outputURL and renamed on
// success; a failed or cancelled export leaves nothing at outputURL.
class ExportSession {
  public:
    // Nothing for an unknown preset or a composition without tracks.
    static std::shared_ptr<ExportSession> make(const MutableComposition& composition,
                                               const std::string& presetName);
    virtual ~ExportSession() = default;

    virtual void setOutputURL(const std::string& path) = 0;
    virtual const std::string& outputURL() const = 0;
    virtual void setOutputFileType(const std::string& type) = 0;
    virtual void setShouldOptimizeForNetworkUse(bool optimize) = 0;
    virtual void setVideoComposition(std::shared_ptr<const VideoComposition> composition) = 0;
    virtual void setAudioMix(const AudioMix& mix) = 0;
    // The picture size, frame rate and quality (by default the composition's size and rate at
    // high quality).
    virtual void setVideoSettings(const ExportVideoSettings& settings) = 0;

    // Starts on worker threads; the completion runs once, on a worker thread, when the status is
    // completed, failed or cancelled.
    virtual void exportAsynchronously(std::function<void()> completion) = 0;
    // Any thread.
    virtual float progress() const = 0;
    virtual ExportStatus status() const = 0;
    // Why the export failed; empty while all is well and after a cancel.
    virtual std::optional<MediaError> error() const = 0;
    virtual void cancelExport() = 0;
};

}  // namespace vantro
