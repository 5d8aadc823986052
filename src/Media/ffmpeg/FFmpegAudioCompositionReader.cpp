#include <algorithm>
#include <mutex>
#include <vector>

#include "Media/CompositionAudioReader.h"
#include "Media/ffmpeg/FFmpegAudioTrackReader.h"
#include "Media/ffmpeg/FFmpegBackend.h"

namespace vantro {
namespace {

// Volumes are looked up once per block: finer than any ramp can be heard.
constexpr int kVolumeBlockFrames = 256;

int64_t samplesOf(MediaTime t, int sampleRate) {
    // Invalid and negative times count as the start.
    if (!t.isValid() || t < MediaTime::zero())
        return 0;
    // The product of value and rate can exceed 64 bits, so it is formed in 128.
    __int128 n = static_cast<__int128>(t.value) * sampleRate;
    __int128 d = t.timescale;
    // Adding half the divisor rounds to the nearest sample: 1001/30000 s at 48000 Hz is 1601.6 and
    // gives 1602.
    return static_cast<int64_t>((n + d / 2) / d);
}

class FFmpegAudioCompositionReader final : public CompositionAudioReader {
  public:
    FFmpegAudioCompositionReader(const MutableComposition& composition, int sampleRate)
        : sampleRate_(sampleRate),
          duration_(composition.playbackDuration()),
          endSample_(samplesOf(duration_, sampleRate)) {
        for (const auto& track : composition.tracksWithMediaType(MediaType::audio))
            tracks_.push_back(std::make_unique<ff::AudioTrackReader>(*track, sampleRate));
    }

    int sampleRate() const override { return sampleRate_; }

    void setAudioMix(std::shared_ptr<const AudioMix> mix) override {
        std::lock_guard lock(mixMutex_);
        mix_ = std::move(mix);
    }

    bool seek(MediaTime outputTime) override {
        // A time past the end lands on endSample_, after which read() returns 0.
        position_ = std::clamp<int64_t>(samplesOf(outputTime, sampleRate_), 0, endSample_);
        // read() passes no position to the tracks, so they have to be set to the same sample here.
        for (auto& t : tracks_)
            t->seek(position_);
        return true;
    }

    int read(float* out, int frames) override {
        // With 100 frames left and 256 asked for, n is 100. `frames` must not be negative, as
        // clamp needs ordered bounds.
        int n = static_cast<int>(std::clamp<int64_t>(endSample_ - position_, 0, frames));
        // Cleared first because the tracks are added onto it; with no tracks the result is
        // silence.
        std::fill(out, out + static_cast<size_t>(n) * 2, 0.0f);
        if (n == 0)
            return 0;
        std::shared_ptr<const AudioMix> mix;
        {
            // Only the pointer is copied under the lock, so setAudioMix() never waits for the
            // mixing and one call uses one mix throughout.
            std::lock_guard lock(mixMutex_);
            mix = mix_;
        }
        trackBuffer_.resize(static_cast<size_t>(n) * 2);
        for (auto& track : tracks_) {
            track->read(trackBuffer_.data(), n);
            // 600 frames make blocks starting at 0, 256 and 512, the last one 88 long. Each takes
            // the volume at its first frame.
            for (int b = 0; b < n; b += kVolumeBlockFrames) {
                int e = std::min(n, b + kVolumeBlockFrames);
                float v = 1.0f;
                if (mix) {
                    v = mix->volumeAt(track->trackID(),
                                      MediaTime::make(position_ + b, sampleRate_));
                }
                // Two floats per frame, left and right, hence the doubled bounds.
                for (int i = b * 2; i < e * 2; ++i)
                    out[i] += v * trackBuffer_[i];
            }
        }
        // Two loud tracks may sum past full scale; clip rather than wrap in the encoder.
        for (int i = 0; i < n * 2; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        position_ += n;
        return n;
    }

    // read() does not look at track errors, so a caller has to ask here; the first track with an
    // error is reported.
    std::optional<MediaError> error() const override {
        for (const auto& t : tracks_) {
            if (t->error())
                return t->error();
        }
        return std::nullopt;
    }

    MediaTime duration() const override { return duration_; }

  private:
    int sampleRate_;
    // Declared before endSample_, which is computed from it during construction.
    MediaTime duration_;
    int64_t endSample_;
    int64_t position_ = 0;
    std::vector<std::unique_ptr<ff::AudioTrackReader>> tracks_;
    // Kept between reads so that its memory is reused.
    std::vector<float> trackBuffer_;
    mutable std::mutex mixMutex_;
    std::shared_ptr<const AudioMix> mix_;
};

}  // namespace

std::unique_ptr<CompositionAudioReader> ff::makeAudioReader(const MutableComposition& composition,
                                                            int sampleRate) {
    if (sampleRate <= 0)
        return nullptr;
    return std::make_unique<FFmpegAudioCompositionReader>(composition, sampleRate);
}

}  // namespace vantro
