#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/ExportOptions.h"
#include "Media/AudioMix.h"
#include "Media/MutableComposition.h"
#include "Media/PlayerItem.h"
#include "Media/VideoComposition.h"

namespace vantro {

class Asset;

// The composition builder: turns the loaded video and the slices into a retimed composition with
// the video's sound, optional looped music, an audio mix and a per-frame effect handler; hands it
// out as a preview item and exports it to a temporary movie. Main thread, except where said.
class VideoCompositor {
  public:
    using ExportCompletion = std::function<void(const std::string& fileURL)>;
    using ExportFailure = std::function<void(const std::string& reason)>;
    virtual ~VideoCompositor() = default;

    virtual const std::optional<std::string>& musicURL() const = 0;
    virtual void setMusicURL(std::optional<std::string> url) = 0;
    // The music file as a worker opened it, kept while URL is the music: building an item then
    // opens nothing on the main thread. Without it the first item built opens the file, once.
    virtual void useMusicAsset(const std::string& url, std::shared_ptr<Asset> music) = 0;
    virtual float videoVolume() const = 0;
    virtual float musicVolume() const = 0;
    // Each write is followed by updateAudioMix() by the caller.
    virtual void setVideoVolume(float volume) = 0;
    virtual void setMusicVolume(float volume) = 0;

    // The size, frame rate, container and quality of the next export (the defaults: the
    // source's size and rate, a QuickTime movie at high quality).
    virtual const ExportOptions& exportOptions() const = 0;
    virtual void setExportOptions(const ExportOptions& options) = 0;

    // How slowed stretches show the instants between source frames; the next item built and the
    // next export follow a change.
    virtual FrameSmoothing frameSmoothing() const = 0;
    virtual void setFrameSmoothing(FrameSmoothing smoothing) = 0;

    virtual std::shared_ptr<PlayerItem> makePlayerItem(const std::shared_ptr<Asset>& asset) = 0;
    virtual void updateAudioMix() = 0;
    // Exports the latest composition to a new temporary movie with the export options. `completion`
    // gets its path, on a worker thread, only when the file was written and reads back. An export
    // that cannot start, does not complete or leaves no readable file never calls `completion`; it
    // calls `failure` (when given) with a reason instead, on the calling or a worker thread.
    virtual void export_(ExportCompletion completion, ExportFailure failure = {}) = 0;
    // Cancels the running export and waits until its threads and completion have ended. Returns
    // the movie when the export had already completed (a cancel is then too late), else empty:
    // a cancelled export leaves no file, and its name may be anyone's again.
    virtual std::string stopExport() = 0;
    // As stopExport without waiting (the main thread's way): the export is cancelled at once and
    // its threads end on a thread of their own, which then calls `stopped` (when given) with what
    // stopExport would return. A new export may start meanwhile; the compositor's end waits for
    // the stops still ending.
    using StopCompletion = std::function<void(const std::string& written)>;
    virtual void stopExportInBackground(StopCompletion stopped) = 0;

    virtual const MutableComposition& mixComposition() const = 0;
    virtual const AudioMix& audioMix() const = 0;
    virtual std::shared_ptr<const VideoComposition> videoComposition() const = 0;
    virtual std::shared_ptr<PlayerItem> currentPlayerItem() const = 0;
};

}  // namespace vantro
