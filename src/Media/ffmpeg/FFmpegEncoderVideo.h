#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Media/MediaTime.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

using PacketSink = std::function<bool(AVPacket*)>;

// H.264 High, 4:2:0, constant quality (libx264 CRF) from RGBA pictures. Packets go to the sink
// with timestamps in timeBase(). One thread at a time.
class VideoEncoder {
  public:
    struct Settings {
        int width = 0;   // even
        int height = 0;  // even
        MediaTime frameDuration = MediaTime::make(1, 30);
        int crf = 18;
        std::string preset;
        bool globalHeader = true;  // QuickTime keeps the parameter sets in the sample description
    };

    bool open(const Settings& settings);
    const AVCodecContext* context() const { return codec_.get(); }
    AVRational timeBase() const { return codec_->time_base; }
    // Encodes picture number `index` (8-bit RGBA, top row first).
    bool encode(const uint8_t* rgba, int stride, int64_t index, const PacketSink& sink);
    // Drains the frames the encoder holds back.
    bool finish(const PacketSink& sink);
    const std::string& error() const { return error_; }

  private:
    bool drain(const PacketSink& sink);
    bool fail(const std::string& what, int code);

    CodecContextPtr codec_;
    SwsPtr sws_;
    FramePtr frame_;
    PacketPtr packet_ = makePacket();
    std::string error_;
};

}  // namespace vantro::ff
