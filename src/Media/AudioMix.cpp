/*
 * Keeps each track's volume ramps sorted by start time and evaluates them at a given moment; the
 * mix picks the first parameters with a matching track ID.
 */
#include "Media/AudioMix.h"

#include <algorithm>

namespace vantro {

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume,
                                            const TimeRange& range) {
    VolumeRamp ramp{startVolume, endVolume, range};
    // Inserting after equal starts keeps the order of calls, and the sorting lets volumeAt stop at
    // the first later ramp.
    auto at = std::upper_bound(ramps_.begin(), ramps_.end(), ramp,
                               [](const VolumeRamp& a, const VolumeRamp& b) {
                                   return a.timeRange.start < b.timeRange.start;
                               });
    ramps_.insert(at, ramp);
}

float AudioMixInputParameters::volumeAt(MediaTime time) const {
    float volume = 1.0f;
    for (const auto& r : ramps_) {
        if (time < r.timeRange.start)
            break;
        if (r.timeRange.containsTime(time)) {
            double span = r.timeRange.duration.seconds();
            // A ramp from 1 to 0 starting at 2 s and lasting 4 s gives f = 0.25 and volume 0.75 at
            // 3 s.
            double f = span > 0 ? (time - r.timeRange.start).seconds() / span : 1.0;
            return static_cast<float>(r.startVolume + (r.endVolume - r.startVolume) * f);
        }
        volume = r.endVolume;
    }
    return volume;
}

float AudioMix::volumeAt(int32_t trackID, MediaTime time) const {
    for (const auto& p : inputParameters) {
        if (p.trackID() == trackID)
            return p.volumeAt(time);
    }
    return 1.0f;
}

}  // namespace vantro
