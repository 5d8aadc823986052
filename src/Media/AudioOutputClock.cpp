#include "Media/AudioOutputClock.h"

#include <algorithm>
#include <cmath>

namespace vantro {
namespace {

// A difference is worked off over this long (at most kMaxSlew faster or slower).
constexpr double kSlewSeconds = 0.5;

}  // namespace

double AudioOutputClock::modelAt(int64_t now) const {
    if (!running_ || !reported_)
        return base_;
    const double elapsed = static_cast<double>(std::max<int64_t>(0, now - baseTime_)) * 1e-9;
    return base_ + elapsed * sampleRate_ * rate_;
}

void AudioOutputClock::report(int64_t heardFrames, int64_t writtenFrames, int64_t now) {
    std::lock_guard lock(mutex_);
    const double reported = static_cast<double>(heardFrames);
    if (!reported_) {
        written_ = std::max(written_, writtenFrames);
        reported_ = true;
        base_ = std::max(reported, static_cast<double>(lastAnswer_));
        baseTime_ = now;
        rate_ = 1.0;
        return;
    }
    // What the position says now, where it cannot pass what the device was given.
    const double current = std::max(std::min(modelAt(now), static_cast<double>(written_)),
                                    static_cast<double>(lastAnswer_));
    written_ = std::max(written_, writtenFrames);
    const double difference = reported - current;
    base_ = current;
    baseTime_ = now;
    if (difference > kJumpSeconds * sampleRate_) {
        base_ = reported;  // far behind the device: catch up at once
        rate_ = 1.0;
    } else if (difference < -kJumpSeconds * sampleRate_) {
        rate_ = 0.0;  // far ahead (the device stalled): wait for it
    } else {
        rate_ = 1.0 + std::clamp(difference / (kSlewSeconds * sampleRate_), -kMaxSlew, kMaxSlew);
    }
}

void AudioOutputClock::setRunning(bool running, int64_t now) {
    std::lock_guard lock(mutex_);
    if (running == running_)
        return;
    base_ = std::max(modelAt(now), static_cast<double>(lastAnswer_));
    baseTime_ = now;
    running_ = running;
}

int64_t AudioOutputClock::heardAt(int64_t now) const {
    std::lock_guard lock(mutex_);
    double model = std::min(modelAt(now), static_cast<double>(written_));
    lastAnswer_ = std::max(lastAnswer_, static_cast<int64_t>(std::floor(model)));
    return lastAnswer_;
}

}  // namespace vantro
