#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Imaging/Geometry.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"

namespace vantro {

enum class MediaType { video, audio, other };

// One track of a media file, as probed. trackID is 1-based in file order.
struct AssetTrack {
    std::string assetURL;  // the file the track lives in
    int32_t trackID = 0;
    int streamIndex = -1;  // the container's stream index
    MediaType mediaType = MediaType::other;
    Size naturalSize;  // coded picture size (video)
    // From the display matrix or rotate tag, in the platform's y-down pixel convention: a picture
    // to be turned 90° clockwise for display has (a, b, c, d) = (0, 1, −1, 0) (and tx = height).
    AffineTransform preferredTransform;
    TimeRange timeRange;
    double nominalFrameRate = 0;  // video; 0 when unknown
    int sampleRate = 0;           // audio
    int channelCount = 0;         // audio
};

// A media file: its duration and tracks. A file that cannot be read gives an asset with no tracks,
// duration 0 and an error; never a crash.
class Asset {
  public:
    Asset(std::string url, MediaTime duration,
          std::vector<std::shared_ptr<const AssetTrack>> tracks, std::optional<MediaError> error);

    // Probes the file at once (synchronously).
    static std::shared_ptr<Asset> assetWithURL(const std::string& path);

    const std::string& url() const { return url_; }
    MediaTime duration() const { return duration_; }
    double durationSeconds() const { return duration_.seconds(); }
    const std::vector<std::shared_ptr<const AssetTrack>>& tracks() const { return tracks_; }
    std::vector<std::shared_ptr<const AssetTrack>> tracksWithMediaType(MediaType type) const;
    std::shared_ptr<const AssetTrack> firstTrack(MediaType type) const;
    // Natural size of the first video track mapped through its preferred transform, components
    // made non-negative; (0, 0) without a video track.
    Size displaySize() const;
    // Why the file could not be read; empty when it was.
    const std::optional<MediaError>& error() const { return error_; }
    // A picture too large to edit is refused at open, in words for the user that start so.
    static constexpr const char* kPictureTooLarge = "its picture is ";
    // The error in words for the user when it is about the picture's size; empty otherwise.
    std::string pictureRefusal() const {
        const bool size = error_ && error_->message().rfind(kPictureTooLarge, 0) == 0;
        return size ? error_->message() : std::string();
    }

  private:
    std::string url_;
    MediaTime duration_;
    std::vector<std::shared_ptr<const AssetTrack>> tracks_;
    std::optional<MediaError> error_;
};

// The display size rule shared by assets and compositions.
Size displaySizeOf(Size naturalSize, const AffineTransform& preferredTransform);

}  // namespace vantro
