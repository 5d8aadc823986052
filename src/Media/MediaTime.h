#pragma once

#include <cstdint>
#include <string>

namespace vantro {

// An exact rational time, value / timescale seconds (the platform's CMTime). An invalid time has
// timescale 0.
struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 0;

    static MediaTime make(int64_t value, int32_t timescale) { return {value, timescale}; }
    // Rounds to the nearest tick of the timescale.
    static MediaTime makeWithSeconds(double seconds, int32_t timescale);
    static MediaTime zero() { return {0, 1}; }
    static MediaTime invalid() { return {0, 0}; }
    static MediaTime positiveInfinity() { return {INT64_MAX, 1}; }

    bool isValid() const { return timescale > 0; }
    double seconds() const;
    // The same time at another timescale, rounded to the nearest tick.
    MediaTime convertScale(int32_t newTimescale) const;
    std::string description() const;

    friend MediaTime operator+(MediaTime a, MediaTime b);
    friend MediaTime operator-(MediaTime a, MediaTime b);
    friend bool operator==(MediaTime a, MediaTime b) { return compare(a, b) == 0; }
    friend bool operator<(MediaTime a, MediaTime b) { return compare(a, b) < 0; }
    friend bool operator<=(MediaTime a, MediaTime b) { return compare(a, b) <= 0; }
    friend bool operator>(MediaTime a, MediaTime b) { return compare(a, b) > 0; }
    friend bool operator>=(MediaTime a, MediaTime b) { return compare(a, b) >= 0; }
    // Exact comparison by cross-multiplication; invalid times compare below every valid one.
    static int compare(MediaTime a, MediaTime b);
};

// A time range, start and duration (CMTimeRange).
struct TimeRange {
    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();

    static TimeRange make(MediaTime start, MediaTime duration) { return {start, duration}; }
    MediaTime end() const { return start + duration; }
    bool isEmpty() const { return duration <= MediaTime::zero(); }
    bool containsTime(MediaTime t) const { return t >= start && t < end(); }
    friend bool operator==(const TimeRange& a, const TimeRange& b) {
        return a.start == b.start && a.duration == b.duration;
    }
};

}  // namespace vantro
