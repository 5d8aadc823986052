#pragma once

// Exact conversions between media times and a stream's time base.

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>

#include "Media/MediaTime.h"

namespace vantro::ff {

// An exact fraction with 128-bit terms, kept reduced; enough for products of a few timescales.
struct Fraction {
    __int128 num = 0;
    __int128 den = 1;

    static Fraction of(MediaTime t) { return reduce(t.value, t.timescale); }
    static Fraction reduce(__int128 num, __int128 den);
    friend Fraction operator+(Fraction a, Fraction b);
    friend Fraction operator-(Fraction a, Fraction b);
    friend Fraction operator*(Fraction a, Fraction b);
    friend Fraction operator/(Fraction a, Fraction b);
    // The largest integer not above the fraction.
    int64_t floor() const;
};

// The largest tick count of `timeBase` whose time is not after `seconds`: a frame with that pts or
// an earlier one starts at or before the time.
int64_t floorTicks(Fraction seconds, AVRational timeBase);
inline int64_t floorTicks(MediaTime t, AVRational timeBase) {
    return floorTicks(Fraction::of(t), timeBase);
}

// A stream timestamp as an exact media time.
MediaTime timeOfTicks(int64_t ticks, AVRational timeBase);

// Ticks of `timeBase` in `seconds` (rounded), at least 1.
int64_t ticksOfSeconds(double seconds, AVRational timeBase);

}  // namespace vantro::ff
