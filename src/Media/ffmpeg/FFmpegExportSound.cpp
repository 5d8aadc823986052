/*
 * Pulls the composition's mixed sound block by block into the movie; the count of samples already
 * written lets each call resume where the last one stopped.
 */
#include "Media/ffmpeg/FFmpegExportSound.h"

#include <algorithm>

namespace vantro::ff {

int64_t ExportSound::samplesOf(MediaTime t) {
    if (!t.isValid() || t <= MediaTime::zero())
        return 0;
    // 128 bits keep the product from overflowing. Half the timescale rounds: 1/90000 s gives
    // (48000 + 45000) / 90000 = 1.
    __int128 n = static_cast<__int128>(t.value) * kSampleRate;
    return static_cast<int64_t>((n + t.timescale / 2) / t.timescale);
}

ExportSound::ExportSound(const MutableComposition& composition, std::shared_ptr<const AudioMix> mix,
                         MediaTime duration, const ExportControl& control)
    : reader_(CompositionAudioReader::make(composition, kSampleRate)),
      control_(control),
      end_(samplesOf(duration)) {
    if (mix)
        reader_->setAudioMix(std::move(mix));
}

MediaStatus ExportSound::writeUntil(int64_t until, ExportMovie& movie) {
    while (!control_.stopping() && done_ < std::min(until, end_)) {
        // Capped by the end, not by `until`: from 0, with full reads, an `until` of 1500 writes
        // 2048.
        const int want = static_cast<int>(std::min<int64_t>(kBlockFrames, end_ - done_));
        const int got = reader_->read(block_.data(), want);
        if (auto error = reader_->error())
            return error->within("reading the sound failed");
        if (got <= 0)
            break;
        if (MediaStatus written = movie.writeSound(block_.data(), got); !written)
            return written;
        done_ += got;
    }
    return {};
}

}  // namespace vantro::ff
