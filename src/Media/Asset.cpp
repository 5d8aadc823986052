/*
 * Holds the result of probing a file and answers lookups by media type. The lookups dereference
 * the track pointers directly, so the list must hold no null entries; results share ownership of
 * the tracks and keep file order.
 */
#include "Media/Asset.h"

#include <cmath>

namespace vantro {

Asset::Asset(std::string url, MediaTime duration,
             std::vector<std::shared_ptr<const AssetTrack>> tracks, std::optional<MediaError> error)
    : url_(std::move(url)),
      duration_(duration),
      tracks_(std::move(tracks)),
      error_(std::move(error)) {}

std::vector<std::shared_ptr<const AssetTrack>> Asset::tracksWithMediaType(MediaType type) const {
    std::vector<std::shared_ptr<const AssetTrack>> out;
    for (const auto& t : tracks_) {
        if (t->mediaType == type)
            out.push_back(t);
    }
    return out;
}

std::shared_ptr<const AssetTrack> Asset::firstTrack(MediaType type) const {
    for (const auto& t : tracks_) {
        if (t->mediaType == type)
            return t;
    }
    return nullptr;
}

Size Asset::displaySize() const {
    auto video = firstTrack(MediaType::video);
    if (!video)
        return {0, 0};
    return displaySizeOf(video->naturalSize, video->preferredTransform);
}

// The absolute values undo the sign a turn or flip leaves behind: 1920×1080 with (0, 1, −1, 0)
// gives |−1080| by |1920|, so 1080×1920.
Size displaySizeOf(Size naturalSize, const AffineTransform& t) {
    // The natural rectangle mapped through the transform's linear part; translation does not
    // change a size.
    double w = naturalSize.width, h = naturalSize.height;
    return {std::fabs(t.a * w + t.c * h), std::fabs(t.b * w + t.d * h)};
}

}  // namespace vantro
