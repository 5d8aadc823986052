#pragma once

#include <cstdint>
#include <vector>

#include "Media/MediaTime.h"

namespace vantro {

struct VolumeRamp {
    float startVolume = 1;
    float endVolume = 1;
    TimeRange timeRange;
};

// Volume over time for one composition track. Before the first ramp the volume is 1; after a
// ramp it holds the ramp's end volume; equal start and end volumes give a constant level.
class AudioMixInputParameters {
  public:
    explicit AudioMixInputParameters(int32_t trackID = 0) : trackID_(trackID) {}
    int32_t trackID() const { return trackID_; }
    void setTrackID(int32_t id) { trackID_ = id; }
    void setVolumeRamp(float startVolume, float endVolume, const TimeRange& range);
    const std::vector<VolumeRamp>& ramps() const { return ramps_; }
    float volumeAt(MediaTime time) const;

  private:
    int32_t trackID_;
    std::vector<VolumeRamp> ramps_;
};

// The platform's mutable audio mix: a list of input parameters; tracks without any play at 1.
class AudioMix {
  public:
    std::vector<AudioMixInputParameters> inputParameters;
    // 1 for a track without parameters.
    float volumeAt(int32_t trackID, MediaTime time) const;
};

}  // namespace vantro
