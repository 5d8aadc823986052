#include "Media/ffmpeg/FFmpegAudioTrackReader.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantro::ff {
namespace {

// Small feeds let the tempo switch close to the boundary between pieces.
constexpr int kFeedFrames = 256;
constexpr int kSequenceMs = 40;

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
    runActive_ = false;
    if (stretcher_)
        stretcher_->clear();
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
    std::string why;
    auto decoder = AudioDecoder::open(key.first, key.second, sampleRate_, &why);
    if (!decoder) {
        if (error_.empty())
            error_ = why;
        return nullptr;
    }
    return decoders_.emplace(key, std::move(decoder)).first->second.get();
}

bool AudioTrackReader::readSource(const Piece& piece, int64_t sourcePosition, float* out,
                                  int frames) {
    AudioDecoder* decoder = decoderFor(piece);
    if (!decoder) {
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
        return false;
    }
    // Past the end of the piece's source range (a range reaching beyond its file) is silence.
    int64_t available = std::clamp<int64_t>(piece.s1 - sourcePosition, 0, frames);
    if (!decoder->readAt(sourcePosition, out, frames)) {
        if (error_.empty())
            error_ = decoder->error();
        return false;
    }
    if (available < frames)
        std::memset(out + available * 2, 0,
                    static_cast<size_t>(frames - available) * 2 * sizeof(float));
    return true;
}

void AudioTrackReader::startRun(int piece, int64_t position) {
    if (!stretcher_) {
        stretcher_ = std::make_unique<soundtouch::SoundTouch>();
        stretcher_->setChannels(2);
        stretcher_->setSampleRate(static_cast<unsigned>(sampleRate_));
        stretcher_->setPitch(1.0);
        stretcher_->setRate(1.0);
        // Short sequences (the speech settings) keep sound close to its mapped place: pieces
        // can be a twentieth of a second long.
        stretcher_->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
        stretcher_->setSetting(SETTING_SEEKWINDOW_MS, 15);
        stretcher_->setSetting(SETTING_OVERLAP_MS, 8);
    }
    stretcher_->clear();
    runLast_ = piece;
    while (runLast_ + 1 < static_cast<int>(pieces_.size())) {
        const Piece& next = pieces_[runLast_ + 1];
        if (!next.scaled || next.t0 != pieces_[runLast_].t1)
            break;
        ++runLast_;
    }
    runEnd_ = pieces_[runLast_].t1;
    const Piece& p = pieces_[piece];
    inPiece_ = piece;
    inPosition_ = p.s0 + static_cast<int64_t>((position - p.t0) * p.tempo + 0.5);
    tempo_ = p.tempo;
    stretcher_->setTempo(tempo_);
    fed_ = 0;
    received_ = 0;
    lagKnown_ = false;
    runStart_ = position;
    // The first piece may be entered part-way (after a seek).
    fedStarts_.assign(1,
                      {0, 0, p.tempo, std::max<int64_t>(p.s1 - inPosition_, 0), p.t1 - position});
    flushed_ = false;
    runActive_ = true;
}

// Feeds the stretcher one more chunk of the run's source; false when nothing is left to feed.
// The tempo follows the piece the stretcher is working on, not the piece being fed: input it
// still holds when the feed crosses a boundary belongs to the earlier piece.
bool AudioTrackReader::feedRun() {
    while (inPiece_ <= runLast_) {
        const Piece& p = pieces_[inPiece_];
        int64_t left = p.s1 - inPosition_;
        if (left <= 0) {
            if (++inPiece_ > runLast_)
                break;
            inPosition_ = pieces_[inPiece_].s0;
            const Piece& next = pieces_[inPiece_];
            fedStarts_.push_back(
                {fed_, next.t0 - runStart_, next.tempo, next.s1 - next.s0, next.t1 - next.t0});
            continue;
        }
        int n = static_cast<int>(std::min<int64_t>(left, kFeedFrames));
        // A failing source is recorded in error_; its silence keeps the count exact.
        readSource(p, inPosition_, scratch_.data(), n);
        followTempo();
        stretcher_->putSamples(scratch_.data(), static_cast<unsigned>(n));
        inPosition_ += n;
        fed_ += n;
        return true;
    }
    if (!flushed_) {
        // The stretcher holds back its last window; flushing lets it out (with padding, which
        // the exact count trims).
        followTempo();
        stretcher_->flush();
        flushed_ = true;
        return true;
    }
    return false;
}

// Steers the stretcher one processing step at a time. A step turns a fixed amount of output
// out of "tempo × that" input starting at the front of what it holds; the tempo of each step is
// chosen so that the steps of a piece end exactly at the piece's last source sample and its
// output comes out as close as a whole number of steps allows to the piece's target length. The
// remainder is carried into the next piece, so many short runs never drift.
void AudioTrackReader::followTempo() {
    int64_t working = fed_ - static_cast<int64_t>(stretcher_->numUnprocessedSamples());
    while (fedStarts_.size() > 1 && fedStarts_[1].input <= working)
        fedStarts_.pop_front();
    const FedPiece& at = fedStarts_.front();
    double produced = static_cast<double>(received_ + stretcher_->numSamples());
    if (!lagKnown_ && produced > 0) {
        // The stretcher's own hold-back, measured once output flows.
        lag_ = static_cast<double>(at.output) + (working - at.input) / at.tempo - produced;
        lagKnown_ = true;
    }
    double tempo = at.tempo;
    double inLeft = static_cast<double>(at.input + at.inputLength - working);
    if (lagKnown_ && inLeft > 0) {
        double step = stretcher_->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE);
        double outLeft = static_cast<double>(at.output + at.outputLength) - (produced + lag_);
        double steps = std::max(1.0, std::round(outLeft / step));
        tempo = std::clamp(inLeft / (steps * step), at.tempo / 4, at.tempo * 4);
    }
    if (std::fabs(tempo - tempo_) > 1e-4 * tempo_) {
        tempo_ = tempo;
        stretcher_->setTempo(tempo_);
    }
}

bool AudioTrackReader::pullRun(float* out, int frames) {
    int done = 0;
    while (done < frames) {
        unsigned got =
            stretcher_->receiveSamples(out + done * 2, static_cast<unsigned>(frames - done));
        done += static_cast<int>(got);
        received_ += got;
        if (done >= frames)
            break;
        if (got == 0 && !feedRun()) {
            // The stretcher gave less than the run's length: the rest is silence.
            std::memset(out + done * 2, 0, static_cast<size_t>(frames - done) * 2 * sizeof(float));
            break;
        }
    }
    return error_.empty();
}

bool AudioTrackReader::read(float* out, int frames) {
    int done = 0;
    while (done < frames) {
        float* dst = out + done * 2;
        int want = frames - done;
        int index = pieceAt(position_);
        if (index < 0) {
            // A gap or the end of the track: silence up to the next piece.
            int64_t next = INT64_MAX;
            for (const auto& p : pieces_) {
                if (p.t0 > position_) {
                    next = p.t0;
                    break;
                }
            }
            int n = static_cast<int>(std::min<int64_t>(want, next - position_));
            std::memset(dst, 0, static_cast<size_t>(n) * 2 * sizeof(float));
            runActive_ = false;
            done += n;
            position_ += n;
            continue;
        }
        const Piece& p = pieces_[index];
        int n = static_cast<int>(std::min<int64_t>(want, p.t1 - position_));
        if (!p.source) {
            std::memset(dst, 0, static_cast<size_t>(n) * 2 * sizeof(float));
            runActive_ = false;
        } else if (!p.scaled) {
            readSource(p, p.s0 + (position_ - p.t0), dst, n);
            runActive_ = false;
        } else {
            if (!runActive_)
                startRun(index, position_);
            n = static_cast<int>(std::min<int64_t>(want, runEnd_ - position_));
            pullRun(dst, n);
            if (position_ + n >= runEnd_)
                runActive_ = false;
        }
        done += n;
        position_ += n;
    }
    if (!error_.empty()) {
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
        return false;
    }
    return true;
}

}  // namespace vantro::ff
