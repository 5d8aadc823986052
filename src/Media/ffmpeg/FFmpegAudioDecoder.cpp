#include "Media/ffmpeg/FFmpegAudioDecoder.h"
#include "Media/ffmpeg/FFmpegStreamOpener.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace vantro::ff {
namespace {

// A decoded end this far short of the container's own account means the file was cut off.
constexpr double kTruncationToleranceSeconds = 0.25;
// Forward jumps shorter than this decode through instead of seeking.
constexpr double kForwardDecodeSeconds = 0.5;
// Sound kept behind the last read: a stretcher primed with the sound before its segment reads a
// little way back without a seek.
constexpr double kHistorySeconds = 0.5;

}  // namespace

AudioDecoder::~AudioDecoder() = default;

MediaResult<std::unique_ptr<AudioDecoder>> AudioDecoder::open(const std::string& path,
                                                              int streamIndex, int sampleRate) {
    if (sampleRate <= 0)
        return MediaError(MediaErrorKind::invalid, "invalid sample rate");
    auto opened = openStream(path, streamIndex, AVMEDIA_TYPE_AUDIO, 1);
    if (!opened)
        return opened.error();
    std::unique_ptr<AudioDecoder> d(new AudioDecoder);
    d->format_ = std::move(opened->format);
    d->codec_ = std::move(opened->codec);
    d->stream_ = opened->stream;
    d->streamIndex_ = streamIndex;
    d->originTicks_ = opened->originTicks;
    d->path_ = path;
    d->sampleRate_ = sampleRate;
    AVFormatContext* raw = d->format_.get();
    const AVRational tb = d->stream_->time_base;
    const AVRational sampleBase{1, sampleRate};
    if (d->stream_->duration != AV_NOPTS_VALUE && d->stream_->duration > 0) {
        int64_t start =
            d->stream_->start_time != AV_NOPTS_VALUE ? d->stream_->start_time : d->originTicks_;
        d->declaredEnd_ =
            av_rescale_q(start - d->originTicks_ + d->stream_->duration, tb, sampleBase);
    } else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
        d->declaredEnd_ = av_rescale_q(raw->duration, AV_TIME_BASE_Q, sampleBase);
    }
    return d;
}

void AudioDecoder::fail(std::string text, int code) {
    if (!error_)
        error_ = MediaError(errorKind(code, MediaErrorKind::decode), std::move(text)).within(path_);
    eof_ = true;
}

bool AudioDecoder::seekTo(int64_t position) {
    const AVRational tb = stream_->time_base;
    int64_t ticks = originTicks_ + av_rescale_q(position, AVRational{1, sampleRate_}, tb);
    int rc = av_seek_frame(format_.get(), streamIndex_, ticks, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        rc = avformat_seek_file(format_.get(), streamIndex_, INT64_MIN, ticks, ticks, 0);
    avcodec_flush_buffers(codec_.get());
    // The resampler keeps history; a fresh one starts clean at the new place.
    swr_.reset();
    buffer_.clear();
    positioned_ = false;
    eof_ = false;
    if (rc < 0) {
        fail("seeking the audio failed: " + errorText(rc), rc);
        return false;
    }
    return true;
}

bool AudioDecoder::appendConverted(const AVFrame* frame) {
    if (!swr_) {
        AVChannelLayout in{};
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* s = nullptr;
        int rc = swr_alloc_set_opts2(&s, &stereo, AV_SAMPLE_FMT_FLT, sampleRate_, &in,
                                     static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                     0, nullptr);
        if (rc >= 0 && s) {
            // Mono goes to both sides at its own level (the resampler's own mix lowers it by
            // 3 dB); wider layouts are mixed down scaled so that their sum cannot clip.
            static const double kMonoToBoth[2] = {1.0, 1.0};
            if (in.nb_channels == 1)
                swr_set_matrix(s, kMonoToBoth, 1);
            else
                av_opt_set_double(s, "rematrix_maxval", 1.0, 0);
        }
        av_channel_layout_uninit(&in);
        if (rc < 0 || !s || swr_init(s) < 0) {
            swr_free(&s);
            fail("cannot convert the audio to stereo");
            return false;
        }
        swr_.reset(s);
    }
    if (!positioned_) {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        bufferStart_ = pts == AV_NOPTS_VALUE ? 0
                                             : av_rescale_q(pts - originTicks_, stream_->time_base,
                                                            AVRational{1, sampleRate_});
        positioned_ = true;
    }
    int capacity = swr_get_out_samples(swr_.get(), frame->nb_samples);
    if (capacity <= 0)
        return true;
    size_t old = buffer_.size();
    buffer_.resize(old + static_cast<size_t>(capacity) * 2);
    auto* out = reinterpret_cast<uint8_t*>(buffer_.data() + old);
    int got = swr_convert(swr_.get(), &out, capacity,
                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got < 0) {
        buffer_.resize(old);
        fail("converting the audio failed: " + errorText(got), got);
        return false;
    }
    buffer_.resize(old + static_cast<size_t>(got) * 2);
    return true;
}

// Called once the codec has nothing more to give: takes the resampler's remaining tail, marks the
// end, then compares where the sound stopped with the declared end.
void AudioDecoder::finishStream() {
    if (swr_ && positioned_) {
        int capacity = swr_get_out_samples(swr_.get(), 0);
        if (capacity > 0) {
            size_t old = buffer_.size();
            buffer_.resize(old + static_cast<size_t>(capacity) * 2);
            auto* out = reinterpret_cast<uint8_t*>(buffer_.data() + old);
            int got = swr_convert(swr_.get(), &out, capacity, nullptr, 0);
            buffer_.resize(old + static_cast<size_t>(std::max(got, 0)) * 2);
        }
    }
    eof_ = true;
    int64_t end = bufferStart_ + static_cast<int64_t>(buffer_.size() / 2);
    // At 48 kHz the tolerance is 12000 samples, so with a declared end of 480000 anything that
    // stops before 468000 counts as cut off.
    if (declaredEnd_ != INT64_MAX &&
        end + static_cast<int64_t>(kTruncationToleranceSeconds * sampleRate_) < declaredEnd_) {
        fail("the sound ends at " + std::to_string(static_cast<double>(end) / sampleRate_) +
             " s, before the " + std::to_string(static_cast<double>(declaredEnd_) / sampleRate_) +
             " s the file declares: it is damaged or truncated");
    }
}

bool AudioDecoder::decodeMore() {
    if (eof_)
        return false;
    bool draining = false;
    while (true) {
        int rc = avcodec_receive_frame(codec_.get(), frame_.get());
        if (rc == 0) {
            bool ok = appendConverted(frame_.get());
            av_frame_unref(frame_.get());
            return ok;
        }
        if (rc == AVERROR_EOF) {
            finishStream();
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            fail("decoding the audio failed: " + errorText(rc), rc);
            return false;
        }
        if (draining) {
            finishStream();
            return false;
        }
        rc = av_read_frame(format_.get(), packet_.get());
        if (rc == AVERROR_EOF) {
            avcodec_send_packet(codec_.get(), nullptr);
            draining = true;
            continue;
        }
        if (rc < 0) {
            fail("reading the audio failed: " + errorText(rc), rc);
            return false;
        }
        if (packet_->stream_index != streamIndex_) {
            av_packet_unref(packet_.get());
            continue;
        }
        rc = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        // A damaged packet is skipped; a missing stretch is caught by the length check.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            fail("decoding the audio failed: " + errorText(rc), rc);
            return false;
        }
    }
}

// The output is silenced first, so whatever the buffer does not cover, and every failing return,
// leaves silence there.
MediaStatus AudioDecoder::readAt(int64_t position, float* out, int frames) {
    std::memset(out, 0, static_cast<size_t>(std::max(frames, 0)) * 2 * sizeof(float));
    if (error_)
        return *error_;
    if (frames <= 0)
        return {};
    int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(buffer_.size() / 2);
    const auto forward = static_cast<int64_t>(kForwardDecodeSeconds * sampleRate_);
    bool seek = false;
    if (positioned_) {
        // Once the end has been reached, a read beyond it is plain silence and needs no seek.
        bool pastEnd = eof_ && position >= bufferEnd;
        // At 48 kHz with the buffer ending at 100000, a read at 120000 decodes through the gap and
        // one at 130000 seeks.
        seek = !pastEnd && (position < bufferStart_ || position > bufferEnd + forward);
    } else {
        // Freshly opened: the stream is at its start already.
        seek = fresh_ && position > forward;
    }
    if (seek && !seekTo(position))
        return *error_;
    fresh_ = false;
    const int64_t want = position + frames;
    // While unpositioned, bufferStart_ may be left over from before a seek, so at least one frame
    // must come first. The result of decodeMore can be ignored because both the end and a failure
    // set eof_.
    while (!eof_ &&
           (!positioned_ || bufferStart_ + static_cast<int64_t>(buffer_.size() / 2) < want))
        decodeMore();
    if (error_)
        return *error_;
    bufferEnd = bufferStart_ + static_cast<int64_t>(buffer_.size() / 2);
    // For 1024 frames at position 0 with a buffer starting at sample 500, the first 500 frames
    // stay silent and 524 are copied behind them.
    int64_t from = std::max(position, bufferStart_), to = std::min(want, bufferEnd);
    if (to > from) {
        std::memcpy(out + (from - position) * 2, buffer_.data() + (from - bufferStart_) * 2,
                    static_cast<size_t>(to - from) * 2 * sizeof(float));
    }
    // What lies well behind the read is not needed again by a forward reader.
    const auto history = static_cast<int64_t>(kHistorySeconds * sampleRate_);
    // At 48 kHz, a read ending at 100000 with the buffer starting at 60000 drops 16000 frames,
    // leaving 24000 behind the read. The clamp keeps a read past the end from erasing more than
    // there is.
    int64_t drop = std::clamp<int64_t>(want - history - bufferStart_, 0, bufferEnd - bufferStart_);
    buffer_.erase(buffer_.begin(), buffer_.begin() + drop * 2);
    bufferStart_ += drop;
    return {};
}

}  // namespace vantro::ff
