#pragma once

#include <deque>
#include <optional>

namespace vantro {

// The time a piece of work still needs, from the rate its progress (0 … 1) was measured to move
// at over the last few seconds. Samples come with the caller's clock, so a test can give its own.
class TimeLeftEstimate {
  public:
    // `window`: how many seconds of samples the rate is measured over.
    explicit TimeLeftEstimate(double window = 5.0) : window_(window) {}

    // A progress seen at `seconds` on the caller's clock (never decreasing).
    void add(double seconds, double progress);
    // Nothing until the progress has moved over a measurable stretch (half a second and a
    // thousandth of the work), or when it stands still.
    std::optional<double> secondsLeft() const;
    void reset() { samples_.clear(); }

  private:
    struct Sample {
        double seconds, progress;
    };
    double window_;
    std::deque<Sample> samples_;
};

}  // namespace vantro
