#include "Media/ffmpeg/FFmpegVideoDecoder.h"

#include <algorithm>
#include <thread>

#include "Media/ffmpeg/FFmpegCores.h"
#include "Media/ffmpeg/FFmpegStreamOpener.h"
#include "Media/ffmpeg/FFmpegTime.h"

namespace vantro::ff {

namespace {

// Frame threads decode several pictures at once, but each holds pictures of its own (50 MB each
// at 8K) and they share the cores with rendering and encoding. Measured on two cores (10 s 1080p
// export with the zoom, three alternations on a loaded machine): one thread 12.3 s of CPU and
// 296 MB at the peak, two 12.2 s and 301 MB, three 13.5 s and 307 MB; at 8K one thread held
// 120 MB less than two. More cores get more threads.
int decoderThreads() {
    return std::clamp(availableCores() - 1, 1, 4);
}

}  // namespace

MediaResult<std::unique_ptr<VideoDecoder>> VideoDecoder::open(const std::string& path,
                                                              int streamIndex) {
    auto opened = openStream(path, streamIndex, AVMEDIA_TYPE_VIDEO, decoderThreads());
    if (!opened)
        return opened.error();
    std::unique_ptr<VideoDecoder> d(new VideoDecoder);
    d->format_ = std::move(opened->format);
    d->codec_ = std::move(opened->codec);
    d->stream_ = opened->stream;
    d->streamIndex_ = streamIndex;
    d->origin_ = opened->originTicks;
    AVFormatContext* raw = d->format_.get();
    AVRational tb = d->stream_->time_base;
    if (d->stream_->duration != AV_NOPTS_VALUE && d->stream_->duration > 0) {
        int64_t start =
            d->stream_->start_time != AV_NOPTS_VALUE ? d->stream_->start_time : d->origin_;
        d->declaredEnd_ = start + d->stream_->duration;
    } else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
        d->declaredEnd_ = d->origin_ + av_rescale_q(raw->duration, AV_TIME_BASE_Q, tb);
    }
    AVRational rate = d->stream_->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = d->stream_->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        d->frameTicks_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), tb));
    else
        d->frameTicks_ = ticksOfSeconds(1.0 / 30, tb);
    return d;
}

void VideoDecoder::resetAfterSeek() {
    avcodec_flush_buffers(codec_.get());
    draining_ = false;
    finished_ = false;
    error_.reset();
    lastPts_ = AV_NOPTS_VALUE;
}

void VideoDecoder::skipUnreferencedBefore(int64_t ticks) {
    if (ticks == INT64_MIN) {
        skipBefore_ = INT64_MIN;
        return;
    }
    int64_t margin = std::max(2 * frameTicks_, ticksOfSeconds(0.1, stream_->time_base));
    skipBefore_ = ticks - margin;
}

MediaStatus VideoDecoder::seek(int64_t ticks) {
    int rc = av_seek_frame(format_.get(), streamIndex_, ticks, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        // Before the first keyframe the backward search finds nothing; take the nearest one.
        rc = avformat_seek_file(format_.get(), streamIndex_, INT64_MIN, ticks, ticks, 0);
    }
    if (rc < 0) {
        resetAfterSeek();
        error_ =
            MediaError(errorKind(rc, MediaErrorKind::decode), "seeking failed: " + errorText(rc));
        finished_ = true;
        return *error_;
    }
    resetAfterSeek();
    return {};
}

MediaStatus VideoDecoder::seekToStart() {
    int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : origin_;
    int rc = avformat_seek_file(format_.get(), streamIndex_, INT64_MIN, start, start, 0);
    if (rc < 0)
        rc = av_seek_frame(format_.get(), streamIndex_, start,
                           AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    resetAfterSeek();
    if (rc < 0) {
        error_ = MediaError(errorKind(rc, MediaErrorKind::decode),
                            "seeking to the start failed: " + errorText(rc));
        finished_ = true;
        return *error_;
    }
    return {};
}

std::optional<int64_t> VideoDecoder::indexedKeyframeAtOrBefore(int64_t ticks) const {
    if (avformat_index_get_entries_count(stream_) <= 0)
        return std::nullopt;
    const AVIndexEntry* e =
        avformat_index_get_entry_from_timestamp(stream_, ticks, AVSEEK_FLAG_BACKWARD);
    if (!e)
        return std::nullopt;
    return e->timestamp;
}

std::optional<int64_t> VideoDecoder::firstIndexedKeyframe() const {
    int count = avformat_index_get_entries_count(stream_);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(stream_, i);
        if (e && (e->flags & AVINDEX_KEYFRAME))
            return e->timestamp;
    }
    return std::nullopt;
}

// Feeds one packet of the stream to the decoder; false when none is left.
bool VideoDecoder::readAndSend() {
    while (true) {
        int rc = av_read_frame(format_.get(), packet_.get());
        if (rc < 0) {
            if (rc != AVERROR_EOF)
                error_ = MediaError(errorKind(rc, MediaErrorKind::decode),
                                    "reading the video failed: " + errorText(rc));
            // Frame threads hold pictures back; flushing lets them out.
            avcodec_send_packet(codec_.get(), nullptr);
            draining_ = true;
            return false;
        }
        if (packet_->stream_index != streamIndex_) {
            av_packet_unref(packet_.get());
            continue;
        }
        // Well before the wanted time, a picture nothing refers to is not worth decoding. The
        // margin keeps the picture shown at the time, even at a somewhat uneven frame rate.
        bool skippable = packet_->pts != AV_NOPTS_VALUE && packet_->pts < skipBefore_ &&
                         !(packet_->flags & AV_PKT_FLAG_KEY);
        codec_->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        rc = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        // A damaged packet is skipped; the decoder conceals what depends on it.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            error_ = MediaError(errorKind(rc, MediaErrorKind::decode),
                                "decoding the video failed: " + errorText(rc));
            avcodec_send_packet(codec_.get(), nullptr);
            draining_ = true;
            return false;
        }
        return true;
    }
}

FramePtr VideoDecoder::decodeNext() {
    if (finished_)
        return nullptr;
    FramePtr frame = makeFrame();
    while (true) {
        int rc = avcodec_receive_frame(codec_.get(), frame.get());
        if (rc == 0) {
            int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = lastPts_ == AV_NOPTS_VALUE ? origin_ : lastPts_ + frameTicks_;
            frame->pts = pts;
            lastPts_ = pts;
            return frame;
        }
        if (rc == AVERROR(EAGAIN) && !draining_) {
            readAndSend();
            continue;
        }
        // A picture that failed to decode is dropped; the next one may be fine.
        if (rc == AVERROR_INVALIDDATA)
            continue;
        if (rc != AVERROR_EOF && rc != AVERROR(EAGAIN) && !error_)
            error_ = MediaError(errorKind(rc, MediaErrorKind::decode),
                                "decoding the video failed: " + errorText(rc));
        finished_ = true;
        return nullptr;
    }
}

}  // namespace vantro::ff
