#include "Core/TimeLeftEstimate.h"

#include <algorithm>

namespace vantro {

namespace {

constexpr double kShortestStretch = 0.5;
constexpr double kSmallestStep = 0.001;

}  // namespace

void TimeLeftEstimate::add(double seconds, double progress) {
    if (!samples_.empty() &&
        (seconds < samples_.back().seconds || progress < samples_.back().progress))
        samples_.clear();  // a restart
    samples_.push_back({seconds, std::clamp(progress, 0.0, 1.0)});
    // Keep one sample older than the window, so the window is always spanned.
    while (samples_.size() > 2 && seconds - samples_[1].seconds >= window_)
        samples_.pop_front();
}

std::optional<double> TimeLeftEstimate::secondsLeft() const {
    if (samples_.size() < 2)
        return std::nullopt;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const double elapsed = last.seconds - first.seconds;
    const double done = last.progress - first.progress;
    if (elapsed < kShortestStretch || done < kSmallestStep)
        return std::nullopt;
    return (1.0 - last.progress) * elapsed / done;
}

}  // namespace vantro
