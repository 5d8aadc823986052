/*
 * Converts between seconds and stream ticks through 128-bit fractions, so nothing is rounded until
 * a result becomes an integer. The arithmetic operators end in reduce, which keeps the denominator
 * positive, and floor relies on that sign. ticksOfSeconds alone works in floating point. A time
 * base with a non-positive term yields a fallback value instead of a division by zero.
 */
#include "Media/ffmpeg/FFmpegTime.h"

#include <cmath>
#include <limits>

namespace vantro::ff {
namespace {

__int128 absolute(__int128 v) {
    return v < 0 ? -v : v;
}

__int128 gcd(__int128 a, __int128 b) {
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        __int128 r = a % b;
        a = b;
        b = r;
    }
    // Never 0, because callers divide by the result.
    return a == 0 ? 1 : a;
}

int64_t clampToInt64(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

}  // namespace

Fraction Fraction::reduce(__int128 num, __int128 den) {
    if (den == 0)
        return {0, 1};
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 g = gcd(num, den);
    return {num / g, den / g};
}

Fraction operator+(Fraction a, Fraction b) {
    // Scaling by the least common denominator limits growth: 1/6 + 1/4 has g = 2 and gives (2 +
    // 3)/12.
    __int128 g = gcd(a.den, b.den);
    return Fraction::reduce(a.num * (b.den / g) + b.num * (a.den / g), a.den / g * b.den);
}

Fraction operator-(Fraction a, Fraction b) {
    return a + Fraction{-b.num, b.den};
}

Fraction operator*(Fraction a, Fraction b) {
    // Cross-reduce first so the products stay small.
    __int128 g1 = gcd(a.num, b.den), g2 = gcd(b.num, a.den);
    return Fraction::reduce((a.num / g1) * (b.num / g2), (a.den / g2) * (b.den / g1));
}

Fraction operator/(Fraction a, Fraction b) {
    return a * Fraction::reduce(b.den, b.num);
}

int64_t Fraction::floor() const {
    __int128 q = num / den;
    // Division truncates toward zero, so negatives need a step down: -7/2 gives -3, then -4.
    if (num % den != 0 && num < 0)
        --q;
    return clampToInt64(q);
}

int64_t floorTicks(Fraction seconds, AVRational timeBase) {
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return 0;
    // Half a second at 1001/30000 is 14.98 ticks, so the result is 14.
    return (seconds * Fraction::reduce(timeBase.den, timeBase.num)).floor();
}

MediaTime timeOfTicks(int64_t ticks, AVRational timeBase) {
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return MediaTime::invalid();
    return MediaTime::make(clampToInt64(static_cast<__int128>(ticks) * timeBase.num), timeBase.den);
}

int64_t ticksOfSeconds(double seconds, AVRational timeBase) {
    if (timeBase.num <= 0 || timeBase.den <= 0 || !std::isfinite(seconds))
        return 1;
    double ticks = std::round(seconds * timeBase.den / timeBase.num);
    return ticks < 1 ? 1 : static_cast<int64_t>(ticks);
}

}  // namespace vantro::ff
