#pragma once

#include <memory>
#include <optional>

#include "Media/AudioMix.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"

namespace vantro {

// Mixes every audio track of a composition to interleaved stereo float. Scaled segments are
// time-stretched with the pitch kept, each heard where its picture is (a sound at source time s
// of a segment scaled by F comes at the segment's start + (s − its source start) / F) and each
// exactly as long as its target range, so runs never drift; unscaled segments pass untouched.
// Mono sources reach both sides at their own level. Shared by export and playback, so the
// preview sounds as the saved movie does; one thread at a time.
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
    // Why a source could not be read (its sound is then silent); empty while all is well.
    virtual std::optional<MediaError> error() const = 0;
    // The composition's playbackDuration(): reading ends there.
    virtual MediaTime duration() const = 0;
};

}  // namespace vantro
