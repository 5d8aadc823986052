#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Imaging/Geometry.h"
#include "Media/Asset.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"

namespace vantro {

// A piece of a composition track: a source range of a source track shown over a target range.
// Target and source durations differ where the range was scaled. An empty segment has no source.
struct CompositionSegment {
    std::shared_ptr<const AssetTrack> sourceTrack;  // null: empty segment
    TimeRange source;
    TimeRange target;
    bool isEmpty() const { return sourceTrack == nullptr; }
};

class CompositionTrack {
  public:
    CompositionTrack(MediaType type, int32_t trackID) : mediaType_(type), trackID_(trackID) {}

    MediaType mediaType() const { return mediaType_; }
    int32_t trackID() const { return trackID_; }
    const std::vector<CompositionSegment>& segments() const { return segments_; }
    // From zero to the end of the last segment.
    TimeRange timeRange() const;
    const AffineTransform& preferredTransform() const { return preferredTransform_; }
    void setPreferredTransform(const AffineTransform& t) { preferredTransform_ = t; }
    Size naturalSize() const;

    // Inserts `range` of `track` at `atTime`, pushing later media back. Fails, leaving the track
    // as it was, when the range is empty or invalid, lies outside the source track, or the types
    // differ.
    MediaStatus insertTimeRange(const TimeRange& range,
                                const std::shared_ptr<const AssetTrack>& track, MediaTime atTime);
    // Stretches the media in `range` to `duration` in place; what follows moves accordingly.
    void scaleTimeRange(const TimeRange& range, MediaTime duration);
    // Takes out the media in `range`; what follows moves back by its length. A range reaching
    // past the end takes out what is there.
    void removeTimeRange(const TimeRange& range);

  private:
    MediaType mediaType_;
    int32_t trackID_;
    AffineTransform preferredTransform_;
    std::vector<CompositionSegment> segments_;
};

// The platform's mutable composition: tracks in order of addition. Copying copies the tracks, so
// a copy handed to a player or an export is independent of later edits.
class MutableComposition {
  public:
    MutableComposition() = default;
    MutableComposition(const MutableComposition& other);
    MutableComposition& operator=(const MutableComposition& other);

    static constexpr int32_t kInvalidTrackID = 0;

    // A preferred identifier that is invalid or taken gives the next free identifier.
    std::shared_ptr<CompositionTrack> addMutableTrack(MediaType type, int32_t preferredTrackID);
    const std::vector<std::shared_ptr<CompositionTrack>>& tracks() const { return tracks_; }
    std::vector<std::shared_ptr<CompositionTrack>> tracksWithMediaType(MediaType type) const;
    std::shared_ptr<CompositionTrack> trackWithID(int32_t trackID) const;
    // Takes `range` out of every track.
    void removeTimeRange(const TimeRange& range);
    // The end of the longest track.
    MediaTime duration() const;
    // What players and exports run for: the end of the first video track when there is one, else
    // duration(). Music laid past the end of the picture is cut there.
    MediaTime playbackDuration() const;
    // Display size of the first video track; (0, 0) without one.
    Size naturalSize() const;
    // Nominal frame rate of the first video track's first source; 0 when unknown.
    double nominalFrameRate() const;

  private:
    std::vector<std::shared_ptr<CompositionTrack>> tracks_;
};

}  // namespace vantro
