#include "Media/ffmpeg/FFmpegEncoderVideo.h"

#include "Media/ffmpeg/FFmpegCodecFailure.h"
#include "Media/ffmpeg/FFmpegCores.h"
#include "Media/ffmpeg/FFmpegPictureBudget.h"

#include <numeric>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace vantro::ff {

MediaStatus VideoEncoder::open(const Settings& s) {
    if (s.width <= 0 || s.height <= 0 || s.width % 2 || s.height % 2)
        return codecFailure("the picture size " + std::to_string(s.width) + "x" +
                                std::to_string(s.height) + " cannot be encoded",
                            0);
    if (!s.frameDuration.isValid() || s.frameDuration.value <= 0)
        return codecFailure("invalid frame duration", 0);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return codecFailure("the H.264 encoder (libx264) is not available", 0,
                            MediaErrorKind::unsupported);
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_)
        return codecFailure("out of memory", 0, MediaErrorKind::outOfMemory);
    int64_t g = std::gcd(s.frameDuration.value, static_cast<int64_t>(s.frameDuration.timescale));
    AVRational tb{static_cast<int>(s.frameDuration.value / g),
                  static_cast<int>(s.frameDuration.timescale / g)};
    codec_->width = s.width;
    codec_->height = s.height;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->time_base = tb;
    codec_->framerate = av_inv_q(tb);
    codec_->sample_aspect_ratio = {1, 1};
    // Rendered pictures are converted with the HD matrix and say so.
    codec_->colorspace = AVCOL_SPC_BT709;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->profile = FF_PROFILE_H264_HIGH;
    if (s.globalHeader)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // One encoding thread per core: x264's default of one and a half keeps a third more
    // pictures in flight (150 MB each at 8K with its reference planes) for no gain on a loaded
    // machine; and no more threads than the memory budget holds pictures for.
    codec_->thread_count = budgetedEncoderThreads(s.width, s.height, availableCores());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", s.preset.c_str(), 0);
    av_dict_set(&options, "profile", "high", 0);
    av_dict_set_int(&options, "crf", s.crf, 0);
    int rc = avcodec_open2(codec_.get(), codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        return codecFailure("cannot open the H.264 encoder", rc);
    return {};
}

MediaStatus VideoEncoder::prepareConverter() {
    if (sws_ && frame_)
        return {};
    // Only RGBA pictures need these; rendered YUV pictures go straight in.
    const int w = codec_->width, h = codec_->height;
    sws_.reset(sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                              nullptr, nullptr, nullptr));
    if (!sws_)
        return codecFailure("cannot convert pictures for the encoder", 0);
    const int* fromRGB = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws_.get(), fromRGB, 1, fromRGB, 0, 0, 1 << 16, 1 << 16);
    frame_ = makeFrame();
    if (!frame_)
        return codecFailure("out of memory", 0, MediaErrorKind::outOfMemory);
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = w;
    frame_->height = h;
    int rc = av_frame_get_buffer(frame_.get(), 0);
    if (rc < 0) {
        frame_.reset();
        return codecFailure("out of memory", rc, MediaErrorKind::outOfMemory);
    }
    return {};
}

// One picture in does not mean one packet out: x264 looks ahead and reorders, so a call may
// deliver none or several. EAGAIN ends the loop until more input arrives, EOF after the last
// packet.
MediaStatus VideoEncoder::drain(const PacketSink& sink) {
    while (true) {
        int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return {};
        if (rc < 0)
            return codecFailure("encoding the picture failed", rc);
        // Every picture lasts one frame; the last one's length sets the movie's.
        if (packet_->duration <= 0)
            packet_->duration = 1;
        MediaStatus written = sink(packet_.get());
        av_packet_unref(packet_.get());
        if (!written)
            return written;
    }
}

MediaStatus VideoEncoder::encode(const uint8_t* rgba, int stride, int64_t index,
                                 const PacketSink& sink) {
    if (!codec_)
        return codecFailure("the encoder is not open", 0);
    if (MediaStatus prepared = prepareConverter(); !prepared)
        return prepared;
    // The encoder may still hold the previous picture's buffer; write into a fresh one then.
    int rc = av_frame_make_writable(frame_.get());
    if (rc < 0)
        return codecFailure("out of memory", rc, MediaErrorKind::outOfMemory);
    const uint8_t* src[4] = {rgba, nullptr, nullptr, nullptr};
    int srcStride[4] = {stride, 0, 0, 0};
    sws_scale(sws_.get(), src, srcStride, 0, codec_->height, frame_->data, frame_->linesize);
    frame_->pts = index;
    rc = avcodec_send_frame(codec_.get(), frame_.get());
    if (rc < 0)
        return codecFailure("encoding the picture failed", rc);
    return drain(sink);
}

// Needs no open encoder. Null also stands for a size that is not positive and even. The colour
// tags repeat those open() gives the codec, so the picture and the stream agree.
FramePtr VideoEncoder::makePicture(int width, int height) {
    if (width <= 0 || height <= 0 || width % 2 || height % 2)
        return nullptr;
    FramePtr picture = makeFrame();
    if (!picture)
        return nullptr;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    picture->colorspace = AVCOL_SPC_BT709;
    picture->color_primaries = AVCOL_PRI_BT709;
    picture->color_trc = AVCOL_TRC_BT709;
    picture->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return nullptr;
    return picture;
}

MediaStatus VideoEncoder::encodePicture(AVFrame* picture, int64_t index, const PacketSink& sink) {
    if (!codec_)
        return codecFailure("the encoder is not open", 0);
    // encodePicture() never converts or scales, so a picture of another format or size is refused
    // before it reaches the codec.
    if (!picture || picture->format != AV_PIX_FMT_YUV420P || picture->width != codec_->width ||
        picture->height != codec_->height)
        return codecFailure("the picture does not fit the encoder", 0);
    picture->pts = index;
    int rc = avcodec_send_frame(codec_.get(), picture);
    if (rc < 0)
        return codecFailure("encoding the picture failed", rc);
    return drain(sink);
}

MediaStatus VideoEncoder::finish(const PacketSink& sink) {
    if (!codec_)
        return codecFailure("the encoder is not open", 0);
    // The null frame switches the codec to draining, after which it accepts no more pictures. EOF
    // here means it was already draining, so a repeated call is no error.
    int rc = avcodec_send_frame(codec_.get(), nullptr);
    if (rc < 0 && rc != AVERROR_EOF)
        return codecFailure("finishing the pictures failed", rc);
    return drain(sink);
}

}  // namespace vantro::ff
