#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// AAC-LC stereo from interleaved float at one sample rate. Packets go to the sink with timestamps
// in samples (timeBase()); a failure of the sink is returned as the encoder's. One thread at a
// time.
class AudioEncoder {
  public:
    using Sink = std::function<MediaStatus(AVPacket*)>;

    MediaStatus open(int sampleRate, int64_t bitRate, bool globalHeader);
    const AVCodecContext* context() const { return codec_.get(); }
    AVRational timeBase() const { return codec_->time_base; }
    MediaStatus encode(const float* interleavedStereo, int frames, const Sink& sink);
    // Encodes what is left (a short last frame) and drains the encoder.
    MediaStatus finish(const Sink& sink);

  private:
    MediaStatus sendFrame(int frames, const Sink& sink);
    MediaStatus drain(const Sink& sink);

    CodecContextPtr codec_;
    FramePtr frame_;
    PacketPtr packet_ = makePacket();
    std::vector<float> pending_;  // interleaved frames not yet encoded
    int64_t nextPts_ = 0;
};

}  // namespace vantro::ff
