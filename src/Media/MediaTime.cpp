/*
 * Rational time arithmetic on integers, with 128-bit intermediates so that a 64-bit value times a
 * 32-bit scale cannot overflow. Sums and differences bring both operands to one scale through
 * combine(), while comparison cross-multiplies and never rounds. An invalid operand makes a sum or
 * a conversion invalid. Positive infinity is INT64_MAX at timescale 1, so it is tested for before
 * the arithmetic could take it for an ordinary number.
 */
#include "Media/MediaTime.h"

#include <cmath>
#include <numeric>

namespace vantro {
namespace {

using i128 = __int128;

bool isPositiveInfinity(MediaTime t) {
    return t.value == INT64_MAX && t.timescale == 1;
}

// value × newScale / scale rounded half away from zero.
int64_t rescale(int64_t value, int32_t scale, int32_t newScale) {
    i128 num = static_cast<i128>(value) * newScale;
    i128 half = scale / 2;
    // Division truncates towards zero, so the half takes the value's sign: 3/2 at scale 1 gives (3
    // + 1) / 2 = 2, and -3/2 gives -2.
    i128 q = num >= 0 ? (num + half) / scale : (num - half) / scale;
    if (q > INT64_MAX)
        return INT64_MAX;
    if (q < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(q);
}

// A timescale both times can be expressed in exactly when it fits, else the finer one.
int32_t commonScale(int32_t a, int32_t b) {
    if (a == b)
        return a;
    // 600 and 44100 meet at 88200. Past INT32_MAX the finer scale is taken, and the coarser
    // operand may then be rounded.
    int64_t l = std::lcm(static_cast<int64_t>(a), static_cast<int64_t>(b));
    return l <= INT32_MAX ? static_cast<int32_t>(l) : std::max(a, b);
}

MediaTime combine(MediaTime a, MediaTime b, int sign) {
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    if (isPositiveInfinity(a) || isPositiveInfinity(b))
        return MediaTime::positiveInfinity();
    int32_t scale = commonScale(a.timescale, b.timescale);
    i128 sum = static_cast<i128>(rescale(a.value, a.timescale, scale)) +
               sign * static_cast<i128>(rescale(b.value, b.timescale, scale));
    // Refusing the limits themselves also keeps a finite sum from reaching the value that stands
    // for infinity.
    if (sum >= INT64_MAX || sum <= INT64_MIN)
        return MediaTime::invalid();
    return {static_cast<int64_t>(sum), scale};
}

}  // namespace

MediaTime MediaTime::makeWithSeconds(double seconds, int32_t timescale) {
    if (!std::isfinite(seconds) || timescale <= 0)
        return invalid();
    double ticks = std::round(seconds * timescale);
    // The bound lies just below 2^63, because casting a double outside the range of int64_t is
    // undefined.
    if (ticks >= 9.2e18 || ticks <= -9.2e18)
        return invalid();
    return {static_cast<int64_t>(ticks), timescale};
}

double MediaTime::seconds() const {
    if (!isValid())
        return std::nan("");
    if (isPositiveInfinity(*this))
        return INFINITY;
    return static_cast<double>(value) / timescale;
}

MediaTime MediaTime::convertScale(int32_t newTimescale) const {
    if (!isValid() || newTimescale <= 0)
        return invalid();
    if (isPositiveInfinity(*this))
        return *this;
    return {rescale(value, timescale, newTimescale), newTimescale};
}

std::string MediaTime::description() const {
    if (!isValid())
        return "invalid";
    return std::to_string(value) + "/" + std::to_string(timescale);
}

MediaTime operator+(MediaTime a, MediaTime b) {
    return combine(a, b, 1);
}
MediaTime operator-(MediaTime a, MediaTime b) {
    return combine(a, b, -1);
}

int MediaTime::compare(MediaTime a, MediaTime b) {
    if (!a.isValid() || !b.isValid()) {
        if (a.isValid() == b.isValid())
            return 0;
        return a.isValid() ? 1 : -1;
    }
    bool ai = isPositiveInfinity(a), bi = isPositiveInfinity(b);
    if (ai || bi)
        return ai == bi ? 0 : (ai ? 1 : -1);
    // Times at different scales can be equal: 1/2 and 300/600 both give 600 here.
    i128 l = static_cast<i128>(a.value) * b.timescale;
    i128 r = static_cast<i128>(b.value) * a.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
}

}  // namespace vantro
