#pragma once

#include <cstdint>
#include <mutex>

namespace vantro {

// The heard position of a sound device, running smoothly between the device's reports. A device
// says what it has played only when it pulls (every 20 ms or more); in between, the position runs
// on monotonic time. A new report does not make the position jump: the difference is worked off
// by running a little faster or slower, so the picture that follows the clock never stutters.
// Only a large difference (the device started, stalled or lost sound) is taken at once, and then
// only forwards: the position never goes back. It never passes what was handed to the device.
// Times are nanoseconds of a monotonic clock, given by the caller. Any thread.
class AudioOutputClock {
  public:
    // The largest rate change used to work off a difference.
    static constexpr double kMaxSlew = 0.05;
    // Differences larger than this are not slewed: ahead, the position jumps; behind, it waits.
    static constexpr double kJumpSeconds = 0.1;

    explicit AudioOutputClock(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

    // The device reports `heardFrames` played at `now`, of `writtenFrames` handed to it so far.
    void report(int64_t heardFrames, int64_t writtenFrames, int64_t now);
    // The device stops or starts playing (suspended, resumed). A stopped position stands still.
    void setRunning(bool running, int64_t now);
    // The smoothed heard position at `now`; never less than an earlier answer.
    int64_t heardAt(int64_t now) const;

  private:
    double modelAt(int64_t now) const;  // mutex_ held

    const int sampleRate_;
    mutable std::mutex mutex_;
    bool running_ = false;
    bool reported_ = false;
    // The model: `base` frames at `baseTime`, advancing at `rate` times real time.
    double base_ = 0;
    int64_t baseTime_ = 0;
    double rate_ = 1.0;
    int64_t written_ = 0;
    mutable int64_t lastAnswer_ = 0;
};

}  // namespace vantro
