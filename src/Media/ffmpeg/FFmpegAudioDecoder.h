#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// Demuxes, decodes and resamples one audio stream of a file to interleaved stereo float at a
// fixed rate, addressed by sample index from the file's start (source time zero). Reads that
// follow each other decode forward; a jump seeks. One thread at a time.
class AudioDecoder {
  public:
    // Fails when the file, its stream or its decoder cannot be opened.
    static MediaResult<std::unique_ptr<AudioDecoder>> open(const std::string& path, int streamIndex,
                                                           int sampleRate);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    int sampleRate() const { return sampleRate_; }
    // Fills `frames` stereo frames starting at sample `position`; silence where the file has no
    // sound (before its first sample, past its end). Once reading has failed (a damaged or
    // truncated file) every call fails the same way, with silence.
    MediaStatus readAt(int64_t position, float* interleavedStereo, int frames);

  private:
    AudioDecoder() = default;
    bool seekTo(int64_t position);
    // Decodes one more batch into the buffer; false at the end of the stream.
    bool decodeMore();
    bool appendConverted(const AVFrame* frame);
    void finishStream();
    // CODE: FFmpeg's error code when it gave one, for the kind of failure.
    void fail(std::string text, int code = 0);

    std::string path_;
    FormatInputPtr format_;
    CodecContextPtr codec_;
    SwrPtr swr_;
    PacketPtr packet_ = makePacket();
    FramePtr frame_ = makeFrame();
    AVStream* stream_ = nullptr;
    int streamIndex_ = -1;
    int sampleRate_ = 48000;
    int64_t originTicks_ = 0;
    int64_t declaredEnd_ = INT64_MAX;  // in output samples

    // Decoded samples not yet handed out; buffer_[0] is sample bufferStart_.
    std::vector<float> buffer_;
    int64_t bufferStart_ = 0;
    bool positioned_ = false;  // bufferStart_ follows the stream (false right after a seek)
    bool fresh_ = true;        // opened, nothing read yet
    bool eof_ = false;
    std::optional<MediaError> error_;
};

}  // namespace vantro::ff
