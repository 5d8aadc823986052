#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Media/MediaError.h"
#include "Media/MutableComposition.h"
#include "Media/ffmpeg/FFmpegAudioDecoder.h"

namespace soundtouch {
class SoundTouch;
}

namespace vantro::ff {

// The sound of one composition audio track as stereo float at the output rate, addressed by
// output sample. Unscaled segments are copied sample for sample. A scaled segment goes through a
// time stretcher (pitch kept) started afresh for it: primed with the source sound before the
// segment, its output shifted by the stretcher's measured latency, so that a sound at source
// time s of a segment scaled by F is heard at the segment's start + (s − its source start) / F.
// Every segment yields exactly the samples its target range covers, so many segments never
// drift; where the sound passes between segments of one source, the outgoing one fades out over
// a few milliseconds under the incoming one. One thread at a time.
class AudioTrackReader {
  public:
    AudioTrackReader(const CompositionTrack& track, int sampleRate);
    ~AudioTrackReader();
    AudioTrackReader(const AudioTrackReader&) = delete;
    AudioTrackReader& operator=(const AudioTrackReader&) = delete;

    int32_t trackID() const { return trackID_; }
    // The next read starts at output sample `position`.
    void seek(int64_t position);
    // Fills `frames` stereo frames and moves on; silence in gaps and empty segments, and
    // everywhere once a source has failed (see error()).
    void read(float* interleavedStereo, int frames);
    // Why the first source that failed could not be read; empty while all is well.
    const std::optional<MediaError>& error() const { return error_; }

  private:
    // A segment in samples: output [t0, t1) shows source [s0, s1).
    struct Piece {
        std::shared_ptr<const AssetTrack> source;  // null: empty
        int64_t t0 = 0, t1 = 0, s0 = 0, s1 = 0;
        bool scaled = false;
        double tempo = 1;  // source length / target length
    };

    int pieceAt(int64_t position);
    AudioDecoder* decoderFor(const Piece& piece);
    // Source samples from `sourcePosition` on; silence before the file's start and past its end.
    void readSource(const Piece& piece, int64_t sourcePosition, float* out, int frames);
    // Starts the sound of `piece` at output sample `position`.
    void open(int piece, int64_t position);
    // The open piece's next `frames` samples; past the piece's end its sound goes on.
    void pull(float* out, int frames);
    bool continuesInto(int from, int to) const;

    int32_t trackID_ = 0;
    int sampleRate_ = 48000;
    std::vector<Piece> pieces_;
    int hint_ = 0;
    int64_t position_ = 0;
    std::map<std::pair<std::string, int>, std::unique_ptr<AudioDecoder>> decoders_;

    int open_ = -1;           // the piece being played; -1 none
    int64_t sourceNext_ = 0;  // next source sample to copy (unscaled) or to feed (scaled)
    std::unique_ptr<soundtouch::SoundTouch> stretcher_;
    int64_t discard_ = 0;      // stretcher output still to throw away
    std::vector<float> fade_;  // the previous piece's sound past its end, fading out
    size_t faded_ = 0;         // frames of fade_ mixed so far
    std::vector<float> scratch_;
    std::optional<MediaError> error_;
};

}  // namespace vantro::ff
