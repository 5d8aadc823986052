#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Media/MutableComposition.h"
#include "Media/ffmpeg/FFmpegAudioDecoder.h"

namespace soundtouch {
class SoundTouch;
}

namespace vantro::ff {

// The sound of one composition audio track as stereo float at the output rate, addressed by
// output sample. Unscaled segments are copied sample for sample; a run of adjacent scaled
// segments goes through one continuous time stretcher (pitch kept), and every segment yields
// exactly the samples its target range covers, so runs never drift. One thread at a time.
class AudioTrackReader {
  public:
    AudioTrackReader(const CompositionTrack& track, int sampleRate);
    ~AudioTrackReader();
    AudioTrackReader(const AudioTrackReader&) = delete;
    AudioTrackReader& operator=(const AudioTrackReader&) = delete;

    int32_t trackID() const { return trackID_; }
    // The next read starts at output sample `position`.
    void seek(int64_t position);
    // Fills `frames` stereo frames and moves on; silence in gaps and empty segments. False once a
    // source has failed (see error()); the frames are then silent.
    bool read(float* interleavedStereo, int frames);
    const std::string& error() const { return error_; }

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
    bool readSource(const Piece& piece, int64_t sourcePosition, float* out, int frames);
    void startRun(int piece, int64_t position);
    bool pullRun(float* out, int frames);
    bool feedRun();
    void followTempo();

    int32_t trackID_ = 0;
    int sampleRate_ = 48000;
    std::vector<Piece> pieces_;
    int hint_ = 0;
    int64_t position_ = 0;
    std::map<std::pair<std::string, int>, std::unique_ptr<AudioDecoder>> decoders_;

    // The run of scaled segments being stretched.
    std::unique_ptr<soundtouch::SoundTouch> stretcher_;
    bool runActive_ = false;
    int runLast_ = -1;        // last piece of the run
    int64_t runEnd_ = 0;      // output sample where the run ends
    int inPiece_ = -1;        // piece whose source is being fed
    int64_t inPosition_ = 0;  // next source sample to feed
    bool flushed_ = false;
    int64_t fed_ = 0;  // source samples fed since the run started
    double tempo_ = 1;
    // Where each fed piece starts, in run input and run output samples, and its tempo.
    struct FedPiece {
        int64_t input = 0;
        int64_t output = 0;
        double tempo = 1;
        int64_t inputLength = 0;
        int64_t outputLength = 0;
    };
    std::deque<FedPiece> fedStarts_;
    int64_t runStart_ = 0;  // output sample where the run (or the read into it) began
    int64_t received_ = 0;  // samples taken from the stretcher in this run
    double lag_ = 0;
    bool lagKnown_ = false;
    std::vector<float> scratch_;
    std::string error_;
};

}  // namespace vantro::ff
