#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Media/AudioMix.h"
#include "Media/CompositionAudioReader.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"
#include "Media/ffmpeg/FFmpegExportControl.h"
#include "Media/ffmpeg/FFmpegExportMovie.h"

namespace vantro::ff {

// The export's sound: the composition's mix, encoded into the movie just ahead of the picture so
// the muxer interleaves without hoarding. Runs on the encode thread, between pictures.
class ExportSound {
  public:
    static constexpr int kSampleRate = 48000;

    // Samples at kSampleRate up to output time `t`, rounded to the nearest.
    static int64_t samplesOf(MediaTime t);

    ExportSound(const MutableComposition& composition, std::shared_ptr<const AudioMix> mix,
                MediaTime duration, const ExportControl& control);

    // Encodes the sound up to output sample `until` (at most the composition's end); stops early
    // when the export stops.
    MediaStatus writeUntil(int64_t until, ExportMovie& movie);
    // Encodes what is left up to the composition's end.
    MediaStatus writeRest(ExportMovie& movie) { return writeUntil(end_, movie); }

  private:
    static constexpr int kBlockFrames = 1024;

    std::unique_ptr<CompositionAudioReader> reader_;
    const ExportControl& control_;
    const int64_t end_;
    int64_t done_ = 0;
    std::vector<float> block_ = std::vector<float>(2 * kBlockFrames);
};

}  // namespace vantro::ff
