#pragma once

#include <memory>
#include <string>

#include "Media/AudioMix.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"

namespace vantro {

// Mixes every audio track of a composition to interleaved stereo float. Scaled segments are
// time-stretched with the pitch kept (one continuous stretcher per track, so runs never drift);
// unscaled segments pass untouched. Shared by export and playback; one thread at a time.
class CompositionAudioReader {
  public:
    static std::unique_ptr<CompositionAudioReader> make(const MutableComposition& composition,
                                                        int sampleRate = 48000);
    virtual ~CompositionAudioReader() = default;

    virtual int sampleRate() const = 0;
    // Volumes follow the latest mix given (thread-safe).
    virtual void setAudioMix(std::shared_ptr<const AudioMix> mix) = 0;
    virtual bool seek(MediaTime outputTime) = 0;
    // Fills up to `frames` stereo frames; fewer only at the end of the composition. Silence where
    // no track has media.
    virtual int read(float* interleavedStereo, int frames) = 0;
    virtual std::string error() const = 0;
    // The composition's playbackDuration(): reading ends there.
    virtual MediaTime duration() const = 0;
};

}  // namespace vantro
