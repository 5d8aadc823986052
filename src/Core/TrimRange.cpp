#include "Core/TrimRange.h"

#include <cmath>
#include <cstdio>

namespace vantro {
namespace {

// Positions come from pixels and decimal text: a millionth of a second is no real difference.
constexpr double kSlackSeconds = 1e-6;

// "1.25 s", "3 s": to the millisecond, without trailing zeros.
std::string seconds(double s) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", s);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out + " s";
}

}  // namespace

std::optional<std::string> TrimRange::problem(double durationSeconds) const {
    if (!std::isfinite(startSeconds) || !std::isfinite(endSeconds))
        return "the trim is not a pair of times";
    if (startSeconds < 0)
        return "the trim cannot start before the video (" + seconds(startSeconds) + ")";
    if (startSeconds >= endSeconds)
        return "the trim's start (" + seconds(startSeconds) + ") must come before its end (" +
               seconds(endSeconds) + ")";
    if (endSeconds > durationSeconds + kSlackSeconds)
        return "the trim ends at " + seconds(endSeconds) + ", past the end of the " +
               seconds(durationSeconds) + " video";
    if (lengthSeconds() < kMinimumSeconds - kSlackSeconds)
        return "the trim keeps " + seconds(lengthSeconds()) + "; at least " +
               seconds(kMinimumSeconds) + " must be kept";
    return std::nullopt;
}

std::optional<TrimRange> TrimRange::unlessWhole(double durationSeconds) const {
    if (startSeconds <= kSlackSeconds && endSeconds >= durationSeconds - kSlackSeconds)
        return std::nullopt;
    return *this;
}

}  // namespace vantro
