#include "Media/ffmpeg/FFmpegEncoderAudio.h"

#include <algorithm>

#include "Media/ffmpeg/FFmpegCodecFailure.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vantro::ff {

MediaStatus AudioEncoder::open(int sampleRate, int64_t bitRate, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return codecFailure("the AAC encoder is not available", 0, MediaErrorKind::unsupported);
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_)
        return codecFailure("out of memory", 0, MediaErrorKind::outOfMemory);
    codec_->sample_rate = sampleRate;
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&codec_->ch_layout, &stereo);
    codec_->bit_rate = bitRate;
    codec_->profile = FF_PROFILE_AAC_LOW;
    codec_->time_base = {1, sampleRate};
    if (globalHeader)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(codec_.get(), codec, nullptr);
    if (rc < 0)
        return codecFailure("cannot open the AAC encoder", rc);
    frame_ = makeFrame();
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = sampleRate;
    av_channel_layout_copy(&frame_->ch_layout, &stereo);
    frame_->nb_samples = codec_->frame_size;
    rc = av_frame_get_buffer(frame_.get(), 0);
    if (rc < 0)
        return codecFailure("out of memory", rc, MediaErrorKind::outOfMemory);
    return {};
}

MediaStatus AudioEncoder::drain(const Sink& sink) {
    while (true) {
        int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the codec wants more input, EOF that it is fully drained; both are a normal
        // end.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return {};
        if (rc < 0)
            return codecFailure("encoding the sound failed", rc);
        MediaStatus written = sink(packet_.get());
        // Released before the sink's result is checked, so packet_ is emptied on the failure path
        // too. A sink that needs the data later must hold its own reference.
        av_packet_unref(packet_.get());
        if (!written)
            return written;
    }
}

MediaStatus AudioEncoder::sendFrame(int frames, const Sink& sink) {
    int rc = av_frame_make_writable(frame_.get());
    if (rc < 0)
        return codecFailure("out of memory", rc, MediaErrorKind::outOfMemory);
    frame_->nb_samples = frames;
    auto* l = reinterpret_cast<float*>(frame_->data[0]);
    auto* r = reinterpret_cast<float*>(frame_->data[1]);
    for (int i = 0; i < frames; ++i) {
        l[i] = pending_[2 * i];
        r[i] = pending_[2 * i + 1];
    }
    pending_.erase(pending_.begin(), pending_.begin() + 2 * frames);
    frame_->pts = nextPts_;
    nextPts_ += frames;
    rc = avcodec_send_frame(codec_.get(), frame_.get());
    if (rc < 0)
        return codecFailure("encoding the sound failed", rc);
    return drain(sink);
}

MediaStatus AudioEncoder::encode(const float* samples, int frames, const Sink& sink) {
    if (!codec_)
        return codecFailure("the encoder is not open", 0);
    pending_.insert(pending_.end(), samples, samples + 2 * static_cast<size_t>(frames));
    const int size = codec_->frame_size;
    // With a frame size of 1024, 2500 pending frames give two codec frames and leave 452 for the
    // next call or finish().
    while (static_cast<int>(pending_.size() / 2) >= size) {
        if (MediaStatus sent = sendFrame(size, sink); !sent)
            return sent;
    }
    return {};
}

MediaStatus AudioEncoder::finish(const Sink& sink) {
    if (!codec_)
        return codecFailure("the encoder is not open", 0);
    if (!pending_.empty()) {
        if (MediaStatus sent = sendFrame(static_cast<int>(pending_.size() / 2), sink); !sent)
            return sent;
    }
    int rc = avcodec_send_frame(codec_.get(), nullptr);
    // A null frame starts draining; EOF only says that draining had already begun.
    if (rc < 0 && rc != AVERROR_EOF)
        return codecFailure("finishing the sound failed", rc);
    return drain(sink);
}

}  // namespace vantro::ff
