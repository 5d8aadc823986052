/*
 * Derives the timeline and the item's time from the output's frame count, and wakes both stages.
 */
#include "Media/PlayerState.h"

#include <algorithm>
#include <cmath>

namespace vantro {

MediaTime PlayerState::timeline() const {
    // Anchored at 2 s and frame 48000, 72000 frames played at 48000 Hz give 2.5 s.
    int64_t frames = output.framesPlayed() - anchorFrames;
    if (frames <= 0)
        return anchorTime;
    return anchorTime + MediaTime::make(frames, sampleRate);
}

MediaTime PlayerState::compositionTimeOf(MediaTime time) const {
    if (!looping || duration <= MediaTime::zero())
        return std::min(time, duration);
    if (time < duration)
        return time;
    // For a 10 s item, 25 s is two loops and 5 s. Rounding can miss by a little, so the loop and
    // the final max keep the result from 0 to below the duration.
    double loops = std::floor(time.seconds() / duration.seconds());
    MediaTime t = time - MediaTime::makeWithSeconds(loops * duration.seconds(), 600000);
    while (t >= duration)
        t = t - duration;
    return std::max(t, MediaTime::zero());
}

void PlayerState::wakeStages() {
    // Taking the lock once orders the notification after any waiter's check of its predicate.
    { std::lock_guard lock(mutex); }
    decodeWake.notify_all();
    presentWake.notify_all();
}

}  // namespace vantro
