#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// AAC-LC stereo from interleaved float at one sample rate. Packets go to the sink with timestamps
// in samples (timeBase()). One thread at a time.
class AudioEncoder {
  public:
    using Sink = std::function<bool(AVPacket*)>;

    bool open(int sampleRate, int64_t bitRate, bool globalHeader);
    const AVCodecContext* context() const { return codec_.get(); }
    AVRational timeBase() const { return codec_->time_base; }
    bool encode(const float* interleavedStereo, int frames, const Sink& sink);
    // Encodes what is left (a short last frame) and drains the encoder.
    bool finish(const Sink& sink);
    const std::string& error() const { return error_; }

  private:
    bool sendFrame(int frames, const Sink& sink);
    bool drain(const Sink& sink);
    bool fail(const std::string& what, int code);

    CodecContextPtr codec_;
    FramePtr frame_;
    PacketPtr packet_ = makePacket();
    std::vector<float> pending_;  // interleaved frames not yet encoded
    int64_t nextPts_ = 0;
    std::string error_;
};

}  // namespace vantro::ff
