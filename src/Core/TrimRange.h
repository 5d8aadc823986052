#pragma once

#include <optional>
#include <string>

namespace vantro {

// Where the edited video starts and ends, in seconds of the source video. A session without one
// keeps the whole video.
struct TrimRange {
    // Less than this is never kept: a shorter movie is no longer a clip anyone can watch.
    static constexpr double kMinimumSeconds = 0.5;

    double startSeconds = 0;
    double endSeconds = 0;

    double lengthSeconds() const { return endSeconds - startSeconds; }
    friend bool operator==(const TrimRange&, const TrimRange&) = default;

    // Why this range cannot trim a video of `durationSeconds` (in words for the user), nothing
    // when it can: both ends inside the video, the start before the end, at least
    // kMinimumSeconds kept.
    std::optional<std::string> problem(double durationSeconds) const;
    // Nothing when the range keeps the whole video (the untrimmed session), else the range.
    std::optional<TrimRange> unlessWhole(double durationSeconds) const;
};

}  // namespace vantro
