#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

using PacketSink = std::function<MediaStatus(AVPacket*)>;

// H.264 High, 4:2:0, constant quality (libx264 CRF) from RGBA pictures. Packets go to the sink
// with timestamps in timeBase(); a failure of the sink is returned as the encoder's. One thread at
// a time.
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

    MediaStatus open(const Settings& settings);
    const AVCodecContext* context() const { return codec_.get(); }
    AVRational timeBase() const { return codec_->time_base; }
    // Encodes picture number `index` (8-bit RGBA, top row first).
    MediaStatus encode(const uint8_t* rgba, int stride, int64_t index, const PacketSink& sink);
    // A 4:2:0 picture of width×height (even) for a caller to fill on any thread and hand to
    // encodePicture; null when out of memory.
    static FramePtr makePicture(int width, int height);
    // Encodes a ready picture from makePicture of the encoder's size (BT.709, limited range, top
    // row first) as picture number `index`, without converting it. The encoder keeps a reference
    // to its buffers while it needs them: the caller writes into it again only once
    // av_frame_is_writable says so.
    MediaStatus encodePicture(AVFrame* picture, int64_t index, const PacketSink& sink);
    // Drains the frames the encoder holds back.
    MediaStatus finish(const PacketSink& sink);

  private:
    MediaStatus drain(const PacketSink& sink);
    MediaStatus prepareConverter();

    CodecContextPtr codec_;
    SwsPtr sws_;
    FramePtr frame_;
    PacketPtr packet_ = makePacket();
};

}  // namespace vantro::ff
