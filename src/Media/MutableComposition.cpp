#include "Media/MutableComposition.h"

#include <algorithm>

namespace vantro {
namespace {

using i128 = __int128;

// Times of edits are kept at a timescale fine enough for both inputs.
int32_t workScale(MediaTime a, MediaTime b) {
    // The floor of 600 keeps ticks at 1/600 s or finer even when both inputs use a coarse scale
    // such as 1.
    int32_t s = std::max({a.timescale, b.timescale, int32_t{600}});
    return s;
}

// t × num / den, rounded to the nearest tick of `scale`.
MediaTime mulDiv(MediaTime t, MediaTime num, MediaTime den, int32_t scale) {
    // seconds = t.v/t.s × (num.v/num.s) / (den.v/den.s)
    i128 n = static_cast<i128>(t.value) * num.value * den.timescale * scale;
    i128 d = static_cast<i128>(t.timescale) * num.timescale * den.value;
    // The divisor is zero when den is zero, or when t or num is invalid and so has timescale 0.
    if (d == 0)
        return MediaTime::invalid();
    // The rounding below needs a positive divisor, so a negative one hands its sign to the
    // numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n >= 0 ? (n + d / 2) / d : (n - d / 2) / d;
    return {static_cast<int64_t>(q), scale};
}

MediaTime maxTime(MediaTime a, MediaTime b) {
    return a < b ? b : a;
}
MediaTime minTime(MediaTime a, MediaTime b) {
    return a < b ? a : b;
}

// Splits the segment at composition time t (strictly inside its target range).
std::pair<CompositionSegment, CompositionSegment> splitAt(const CompositionSegment& s,
                                                          MediaTime t) {
    CompositionSegment first = s, second = s;
    MediaTime targetHead = t - s.target.start;
    first.target.duration = targetHead;
    second.target.start = t;
    // The tail runs to the old end rather than having a length worked out separately, so the two
    // halves cover the same target range as before.
    second.target.duration = s.target.end() - t;
    if (!s.isEmpty()) {
        int32_t scale = workScale(s.source.duration, s.target.duration);
        // An unscaled segment takes the target offset over as it is, without rounding. A scaled
        // one maps it in proportion: 1 s into a 2 s target that shows 4 s of source, the head gets
        // 1 × 4 / 2 = 2 s of source.
        MediaTime sourceHead =
            s.source.duration == s.target.duration
                ? targetHead
                : mulDiv(targetHead, s.source.duration, s.target.duration, scale);
        first.source.duration = sourceHead;
        second.source.start = s.source.start + sourceHead;
        // Subtracting the rounded head leaves its rounding to the tail, so no source time is
        // skipped or repeated at the cut.
        second.source.duration = s.source.duration - sourceHead;
    } else {
        first.source.duration = first.target.duration;
        second.source.duration = second.target.duration;
    }
    return {first, second};
}

}  // namespace

TimeRange CompositionTrack::timeRange() const {
    if (segments_.empty())
        return {MediaTime::zero(), MediaTime::zero()};
    return {MediaTime::zero(), segments_.back().target.end()};
}

// Gaps are passed over, so a track that opens with one still reports the size of its first real
// media.
Size CompositionTrack::naturalSize() const {
    for (const auto& s : segments_) {
        if (!s.isEmpty())
            return s.sourceTrack->naturalSize;
    }
    return {0, 0};
}

MediaStatus CompositionTrack::insertTimeRange(const TimeRange& range,
                                              const std::shared_ptr<const AssetTrack>& track,
                                              MediaTime atTime) {
    if (!track)
        return MediaError(MediaErrorKind::invalid, "no source track");
    if (track->mediaType != mediaType_)
        return MediaError(MediaErrorKind::invalid, "the source track is of another media type");
    if (!range.start.isValid() || !range.duration.isValid() || !atTime.isValid()) {
        return MediaError(MediaErrorKind::invalid, "invalid time");
    }
    if (range.duration <= MediaTime::zero())
        return MediaError(MediaErrorKind::invalid, "empty time range");
    if (range.start < MediaTime::zero() || atTime < MediaTime::zero())
        return MediaError(MediaErrorKind::invalid, "negative time");
    const TimeRange available = track->timeRange;
    // Only what the source holds is inserted: a longer request ends where the source ends.
    MediaTime start = maxTime(range.start, available.start);
    MediaTime end = minTime(range.end(), available.end());
    if (end <= start)
        return MediaError(MediaErrorKind::invalid, "the time range lies outside the source track");
    CompositionSegment inserted{track, {start, end - start}, {atTime, end - start}};

    std::vector<CompositionSegment> out;
    MediaTime trackEnd = segments_.empty() ? MediaTime::zero() : segments_.back().target.end();
    // Inserting past the end leaves an empty gap before the new media.
    for (const auto& s : segments_) {
        if (s.target.end() <= atTime) {
            out.push_back(s);
        } else if (s.target.start >= atTime) {
            CompositionSegment moved = s;
            moved.target.start = s.target.start + inserted.target.duration;
            out.push_back(moved);
        } else {
            auto [head, tail] = splitAt(s, atTime);
            out.push_back(head);
            tail.target.start = tail.target.start + inserted.target.duration;
            out.push_back(tail);
        }
    }
    if (trackEnd < atTime) {
        out.push_back({nullptr, {trackEnd, atTime - trackEnd}, {trackEnd, atTime - trackEnd}});
    }
    auto pos = std::find_if(out.begin(), out.end(), [&](const CompositionSegment& s) {
        return s.target.start >= atTime + inserted.target.duration;
    });
    out.insert(pos, inserted);
    segments_ = std::move(out);
    return {};
}

void CompositionTrack::scaleTimeRange(const TimeRange& range, MediaTime duration) {
    // There is no result to report through, so unusable times leave the track as it is. A zero
    // duration does not remove the range.
    if (!range.start.isValid() || !range.duration.isValid() || !duration.isValid())
        return;
    if (range.duration <= MediaTime::zero() || duration <= MediaTime::zero())
        return;
    const MediaTime from = range.start, to = range.end();
    const MediaTime shift = duration - range.duration;
    const int32_t scale = workScale(range.duration, duration);

    // Cut the segments at both ends of the range, then stretch the pieces inside it.
    std::vector<CompositionSegment> cut;
    for (const auto& s : segments_) {
        CompositionSegment rest = s;
        for (MediaTime edge : {from, to}) {
            // The remainder is tested again against the second edge, so one segment from 0 to 10 s
            // with a range of 2 to 6 s becomes three pieces. The strict comparisons avoid
            // zero-length pieces when an edge already lies on a boundary.
            if (rest.target.start < edge && edge < rest.target.end()) {
                auto [head, tail] = splitAt(rest, edge);
                cut.push_back(head);
                rest = tail;
            }
        }
        cut.push_back(rest);
    }
    // Both ends of a piece are mapped, so neighbours stay contiguous whatever the rounding.
    auto map = [&](MediaTime t) {
        // Stretching 2 to 6 s to a length of 8 s sends 4 s to 2 + 2 × 8 / 4 = 6 s.
        return from + mulDiv(t - from, duration, range.duration, scale);
    };
    for (auto& s : cut) {
        if (s.target.start >= to) {
            // The shift is negative when the range is shortened. Pieces before the range match
            // neither branch and stay put.
            s.target.start = s.target.start + shift;
        } else if (s.target.start >= from) {
            MediaTime start = map(s.target.start), end = map(s.target.end());
            // Only the target changes. The source range is kept, and the new ratio between the two
            // is what alters the speed.
            s.target = {start, end - start};
        }
    }
    segments_ = std::move(cut);
}

void CompositionTrack::removeTimeRange(const TimeRange& range) {
    if (!range.start.isValid() || !range.duration.isValid() || range.duration <= MediaTime::zero())
        return;
    const MediaTime from = range.start, to = range.end();
    std::vector<CompositionSegment> kept;
    for (const auto& s : segments_) {
        CompositionSegment rest = s;
        for (MediaTime edge : {from, to}) {
            if (rest.target.start < edge && edge < rest.target.end()) {
                auto [head, tail] = splitAt(rest, edge);
                if (head.target.end() <= from)
                    kept.push_back(head);
                rest = tail;
            }
        }
        if (rest.target.end() <= from) {
            kept.push_back(rest);
        } else if (rest.target.start >= to) {
            rest.target.start = rest.target.start - range.duration;
            kept.push_back(rest);
        }
    }
    segments_ = std::move(kept);
}

MutableComposition::MutableComposition(const MutableComposition& other) {
    *this = other;
}

MutableComposition& MutableComposition::operator=(const MutableComposition& other) {
    // Without this test, self-assignment would clear the tracks before copying them.
    if (this == &other)
        return *this;
    tracks_.clear();
    // Each track becomes a new object, but its segments still share the source tracks with the
    // original.
    for (const auto& t : other.tracks_)
        tracks_.push_back(std::make_shared<CompositionTrack>(*t));
    return *this;
}

void MutableComposition::removeTimeRange(const TimeRange& range) {
    for (const auto& t : tracks_)
        t->removeTimeRange(range);
}

std::shared_ptr<CompositionTrack> MutableComposition::addMutableTrack(MediaType type,
                                                                      int32_t preferredTrackID) {
    int32_t id = preferredTrackID;
    // The fallback is one past the highest identifier in use, so gaps are not filled: with 1 and 5
    // taken the result is 6. An empty composition gives 1.
    if (id <= kInvalidTrackID || trackWithID(id)) {
        id = 1;
        for (const auto& t : tracks_)
            id = std::max(id, t->trackID() + 1);
    }
    auto track = std::make_shared<CompositionTrack>(type, id);
    // The caller receives the same object that is stored here, so edits made through it change
    // this composition.
    tracks_.push_back(track);
    return track;
}

std::vector<std::shared_ptr<CompositionTrack>> MutableComposition::tracksWithMediaType(
    MediaType type) const {
    std::vector<std::shared_ptr<CompositionTrack>> out;
    for (const auto& t : tracks_) {
        if (t->mediaType() == type)
            out.push_back(t);
    }
    return out;
}

std::shared_ptr<CompositionTrack> MutableComposition::trackWithID(int32_t trackID) const {
    for (const auto& t : tracks_) {
        if (t->trackID() == trackID)
            return t;
    }
    return nullptr;
}

MediaTime MutableComposition::duration() const {
    MediaTime d = MediaTime::zero();
    for (const auto& t : tracks_)
        d = maxTime(d, t->timeRange().end());
    return d;
}

MediaTime MutableComposition::playbackDuration() const {
    for (const auto& t : tracks_) {
        // The first video track decides even when it has no segments, which gives zero however
        // long the sound is.
        if (t->mediaType() == MediaType::video)
            return t->timeRange().end();
    }
    return duration();
}

Size MutableComposition::naturalSize() const {
    for (const auto& t : tracks_) {
        if (t->mediaType() == MediaType::video) {
            return displaySizeOf(t->naturalSize(), t->preferredTransform());
        }
    }
    return {0, 0};
}

double MutableComposition::nominalFrameRate() const {
    for (const auto& t : tracks_) {
        if (t->mediaType() != MediaType::video)
            continue;
        for (const auto& s : t->segments()) {
            if (!s.isEmpty())
                return s.sourceTrack->nominalFrameRate;
        }
        // Later video tracks are not consulted when the first one holds no media.
        return 0;
    }
    return 0;
}

}  // namespace vantro
