#include "Media/ffmpeg/FFmpegAudioTrackReader.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantro::ff {
namespace {

constexpr int kFeedFrames = 1024;
// Source sound fed to a stretcher ahead of its segment, so that it has settled when the segment
// begins.
constexpr double kPrimeSeconds = 0.1;
// Where the sound passes from one segment to the next of the same source.
constexpr double kFadeSeconds = 0.004;

// The stretcher's settings, and where its output lands. A time-domain stretcher copies the sound
// in short windows; a sound that starts inside a window is heard that far into the window's
// output, so slowed windows bring it early and sped-up ones late, by up to (1 − 1/tempo) × the
// window. 16 ms windows keep that spread within a few milliseconds at 0.3×; a 12 ms search for
// the best overlap keeps the pitch of voices down to 70 Hz; windows overlapping by half leave no
// more than 8 ms of every 24 ms of source unheard at 3×, so no short sound is lost. The steady
// part of the error was measured for these settings and this priming over the dial's range
// (0.3× to 3×) and is taken off: the sound comes `lateBy` + `latePerUnit` × (1 − 1/tempo)
// seconds late.
constexpr int kSequenceMs = 16;
constexpr int kSeekWindowMs = 12;
constexpr int kOverlapMs = 8;

double latenessOf(double tempo) {
    const double lateBy = -0.0065;
    const double latePerUnit = tempo < 1 ? 0.0198 : 0.0159;
    return lateBy + latePerUnit * (1.0 - 1.0 / tempo);
}

// The sample at or nearest to an exact time. Boundaries are rounded from absolute times, so the
// rounding of one segment is carried into the next instead of adding up.
int64_t samplesOf(MediaTime t, int sampleRate) {
    if (!t.isValid())
        return 0;
    __int128 n = static_cast<__int128>(t.value) * sampleRate;
    __int128 d = t.timescale;
    __int128 q = n >= 0 ? (n + d / 2) / d : (n - d / 2) / d;
    return static_cast<int64_t>(q);
}

}  // namespace

AudioTrackReader::AudioTrackReader(const CompositionTrack& track, int sampleRate)
    : trackID_(track.trackID()), sampleRate_(sampleRate) {
    for (const auto& s : track.segments()) {
        Piece p;
        p.source = s.sourceTrack;
        p.t0 = samplesOf(s.target.start, sampleRate);
        p.t1 = samplesOf(s.target.end(), sampleRate);
        p.s0 = samplesOf(s.source.start, sampleRate);
        p.s1 = samplesOf(s.source.end(), sampleRate);
        if (p.t1 <= p.t0)
            continue;
        p.scaled = p.source && !(s.source.duration == s.target.duration);
        if (p.scaled) {
            if (p.s1 <= p.s0) {
                p.source = nullptr;
                p.scaled = false;
            } else {
                p.tempo = s.source.duration.seconds() / s.target.duration.seconds();
            }
        }
        pieces_.push_back(p);
    }
    std::sort(pieces_.begin(), pieces_.end(),
              [](const Piece& a, const Piece& b) { return a.t0 < b.t0; });
    scratch_.resize(static_cast<size_t>(kFeedFrames) * 2);
}

AudioTrackReader::~AudioTrackReader() = default;

void AudioTrackReader::seek(int64_t position) {
    position_ = std::max<int64_t>(position, 0);
    open_ = -1;
    fade_.clear();
}

int AudioTrackReader::pieceAt(int64_t position) {
    int n = static_cast<int>(pieces_.size());
    if (hint_ < 0 || hint_ >= n || pieces_[hint_].t0 > position)
        hint_ = 0;
    for (int i = hint_; i < n; ++i) {
        if (pieces_[i].t0 > position)
            return -1;
        if (position < pieces_[i].t1) {
            hint_ = i;
            return i;
        }
    }
    return -1;
}

AudioDecoder* AudioTrackReader::decoderFor(const Piece& piece) {
    auto key = std::make_pair(piece.source->assetURL, piece.source->streamIndex);
    auto it = decoders_.find(key);
    if (it != decoders_.end())
        return it->second.get();
    auto decoder = AudioDecoder::open(key.first, key.second, sampleRate_);
    if (!decoder) {
        if (!error_)
            error_ = decoder.error();
        return nullptr;
    }
    return decoders_.emplace(key, std::move(*decoder)).first->second.get();
}

void AudioTrackReader::readSource(const Piece& piece, int64_t sourcePosition, float* out,
                                  int frames) {
    std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
    AudioDecoder* decoder = decoderFor(piece);
    if (!decoder)
        return;
    // Before the file's start there is nothing to decode: silence.
    int skip = static_cast<int>(std::clamp<int64_t>(-sourcePosition, 0, frames));
    if (skip >= frames)
        return;
    MediaStatus read = decoder->readAt(sourcePosition + skip, out + skip * 2, frames - skip);
    if (!read && !error_)
        error_ = read.error();
}

bool AudioTrackReader::continuesInto(int from, int to) const {
    if (from < 0)
        return false;
    const Piece& a = pieces_[from];
    const Piece& b = pieces_[to];
    return a.source && b.source && a.t1 == b.t0 && a.s1 == b.s0 && (a.scaled || b.scaled) &&
           a.source->assetURL == b.source->assetURL &&
           a.source->streamIndex == b.source->streamIndex;
}

void AudioTrackReader::open(int index, int64_t position) {
    const Piece& p = pieces_[index];
    open_ = index;
    sourceNext_ = p.s0 + std::llround(static_cast<double>(position - p.t0) * p.tempo);
    if (!p.scaled)
        return;
    if (!stretcher_) {
        stretcher_ = std::make_unique<soundtouch::SoundTouch>();
        stretcher_->setChannels(2);
        stretcher_->setSampleRate(static_cast<unsigned>(sampleRate_));
        stretcher_->setPitch(1.0);
        stretcher_->setRate(1.0);
        stretcher_->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
        stretcher_->setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
        stretcher_->setSetting(SETTING_OVERLAP_MS, kOverlapMs);
    }
    stretcher_->clear();
    stretcher_->setTempo(p.tempo);
    const auto prime = static_cast<int64_t>(kPrimeSeconds * sampleRate_);
    sourceNext_ -= prime;
    // The primed sound comes out first, and the stretcher's own delay with it.
    discard_ = std::max<int64_t>(0, std::llround((static_cast<double>(prime) / p.tempo +
                                                  latenessOf(p.tempo) * sampleRate_)));
}

void AudioTrackReader::pull(float* out, int frames) {
    const Piece& p = pieces_[open_];
    if (!p.scaled) {
        // Within the piece only its source range sounds (a range may reach past its file).
        int inside = static_cast<int>(std::clamp<int64_t>(p.s1 - sourceNext_, 0, frames));
        readSource(p, sourceNext_, out, frames);
        if (sourceNext_ < p.s1 && inside < frames)
            std::memset(out + inside * 2, 0,
                        static_cast<size_t>(frames - inside) * 2 * sizeof(float));
        sourceNext_ += frames;
        return;
    }
    int done = 0;
    while (done < frames) {
        if (discard_ > 0) {
            unsigned n = std::min<unsigned>(
                static_cast<unsigned>(std::min<int64_t>(discard_, 4096)), stretcher_->numSamples());
            if (n > 0) {
                scratch_.resize(std::max<size_t>(scratch_.size(), static_cast<size_t>(n) * 2));
                discard_ -= stretcher_->receiveSamples(scratch_.data(), n);
                continue;
            }
        } else {
            unsigned got =
                stretcher_->receiveSamples(out + done * 2, static_cast<unsigned>(frames - done));
            done += static_cast<int>(got);
            if (got > 0)
                continue;
        }
        // The stretcher wants more: the piece's source, and what follows it in the file.
        scratch_.resize(std::max<size_t>(scratch_.size(), static_cast<size_t>(kFeedFrames) * 2));
        readSource(p, sourceNext_, scratch_.data(), kFeedFrames);
        stretcher_->putSamples(scratch_.data(), kFeedFrames);
        sourceNext_ += kFeedFrames;
    }
}

void AudioTrackReader::read(float* out, int frames) {
    int done = 0;
    while (done < frames) {
        float* dst = out + done * 2;
        int want = frames - done;
        int index = pieceAt(position_);
        if (index < 0 || !pieces_[index].source) {
            // A gap, an empty segment or the end of the track: silence up to the next piece.
            int64_t next = INT64_MAX;
            if (index >= 0) {
                next = pieces_[index].t1;
            } else {
                for (const auto& p : pieces_) {
                    if (p.t0 > position_) {
                        next = p.t0;
                        break;
                    }
                }
            }
            int n = static_cast<int>(std::min<int64_t>(want, next - position_));
            std::memset(dst, 0, static_cast<size_t>(n) * 2 * sizeof(float));
            open_ = -1;
            fade_.clear();
            done += n;
            position_ += n;
            continue;
        }
        if (open_ != index) {
            fade_.clear();
            faded_ = 0;
            if (continuesInto(open_, index) && pieces_[open_].t1 == position_) {
                fade_.resize(static_cast<size_t>(kFadeSeconds * sampleRate_) * 2);
                pull(fade_.data(), static_cast<int>(fade_.size() / 2));
            }
            open(index, position_);
        }
        const Piece& p = pieces_[index];
        int n = static_cast<int>(std::min<int64_t>(want, p.t1 - position_));
        pull(dst, n);
        const size_t fadeFrames = fade_.size() / 2;
        for (int i = 0; i < n && faded_ < fadeFrames; ++i, ++faded_) {
            float w = (static_cast<float>(faded_) + 0.5f) / static_cast<float>(fadeFrames);
            for (int c = 0; c < 2; ++c)
                dst[i * 2 + c] = dst[i * 2 + c] * w + fade_[faded_ * 2 + c] * (1 - w);
        }
        done += n;
        position_ += n;
    }
    if (error_)
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
}

}  // namespace vantro::ff
