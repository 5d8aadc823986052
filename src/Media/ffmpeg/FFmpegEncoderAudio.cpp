#include "Media/ffmpeg/FFmpegEncoderAudio.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vantro::ff {

bool AudioEncoder::fail(const std::string& what, int code) {
    if (error_.empty())
        error_ = what + (code < 0 ? ": " + errorText(code) : std::string());
    return false;
}

bool AudioEncoder::open(int sampleRate, int64_t bitRate, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return fail("the AAC encoder is not available", 0);
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_)
        return fail("out of memory", 0);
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
        return fail("cannot open the AAC encoder", rc);
    frame_ = makeFrame();
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = sampleRate;
    av_channel_layout_copy(&frame_->ch_layout, &stereo);
    frame_->nb_samples = codec_->frame_size;
    rc = av_frame_get_buffer(frame_.get(), 0);
    if (rc < 0)
        return fail("out of memory", rc);
    return true;
}

bool AudioEncoder::drain(const Sink& sink) {
    while (true) {
        int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail("encoding the sound failed", rc);
        bool ok = sink(packet_.get());
        av_packet_unref(packet_.get());
        if (!ok)
            return false;
    }
}

bool AudioEncoder::sendFrame(int frames, const Sink& sink) {
    int rc = av_frame_make_writable(frame_.get());
    if (rc < 0)
        return fail("out of memory", rc);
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
        return fail("encoding the sound failed", rc);
    return drain(sink);
}

bool AudioEncoder::encode(const float* samples, int frames, const Sink& sink) {
    if (!codec_)
        return fail("the encoder is not open", 0);
    pending_.insert(pending_.end(), samples, samples + 2 * static_cast<size_t>(frames));
    const int size = codec_->frame_size;
    while (static_cast<int>(pending_.size() / 2) >= size) {
        if (!sendFrame(size, sink))
            return false;
    }
    return true;
}

bool AudioEncoder::finish(const Sink& sink) {
    if (!codec_)
        return fail("the encoder is not open", 0);
    if (!pending_.empty() && !sendFrame(static_cast<int>(pending_.size() / 2), sink))
        return false;
    int rc = avcodec_send_frame(codec_.get(), nullptr);
    if (rc < 0 && rc != AVERROR_EOF)
        return fail("finishing the sound failed", rc);
    return drain(sink);
}

}  // namespace vantro::ff
