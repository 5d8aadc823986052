#include "Media/ffmpeg/FFmpegFrameCursor.h"

#include <algorithm>
#include <cstdio>

#include "Media/ffmpeg/FFmpegTime.h"

namespace vantro::ff {

FrameCursor::FrameCursor(std::unique_ptr<VideoDecoder> decoder) : decoder_(std::move(decoder)) {}

MediaError FrameCursor::failure(const std::optional<MediaError>& cause) {
    return cause ? *cause : MediaError(MediaErrorKind::decode, "no picture could be decoded");
}

void FrameCursor::makeCurrent(FramePtr frame) {
    current_ = std::move(frame);
    lookaheadFetched_ = false;
    ++serial_;
}

bool FrameCursor::fetchLookahead() {
    lookahead_ = decoder_->decodeNext();
    lookaheadFetched_ = true;
    if (!lookahead_)
        return false;
    ++decoded_;
    if (fresh_) {
        firstPts_ = lookahead_->pts;
        fresh_ = false;
    }
    return true;
}

bool FrameCursor::holdsFrameFor(int64_t ticks) const {
    if (!current_ || !lookaheadFetched_)
        return false;
    if (current_->pts > ticks && current_->pts != firstPts_)
        return false;
    return lookahead_ ? ticks < lookahead_->pts : true;
}

bool FrameCursor::shouldSeek(int64_t ticks) const {
    if (current_ && ticks < current_->pts)
        return current_->pts != firstPts_;
    // At the end of the stream the last picture stays; seeking again finds nothing new.
    if (current_ && lookaheadFetched_ && !lookahead_)
        return false;
    auto key = decoder_->indexedKeyframeAtOrBefore(ticks);
    if (fresh_ && !current_) {
        // Nothing decoded yet: the stream's first keyframe is where decoding starts anyway.
        auto first = decoder_->firstIndexedKeyframe();
        if (key && first)
            return *key > *first;
        return ticks - decoder_->originTicks() > ticksOfSeconds(2.0, decoder_->timeBase());
    }
    int64_t position;
    if (lookaheadFetched_ && lookahead_)
        position = lookahead_->pts;
    else if (current_)
        position = current_->pts;
    else
        return true;
    // A seek flushes the frame threads and refills them, about what a few pictures cost; it pays
    // off once the keyframe lies further ahead than that.
    if (key)
        return *key > position + 4 * decoder_->frameTicks();
    // Without an index, decoding up to two seconds forward is cheaper than a seek.
    return ticks - position > ticksOfSeconds(2.0, decoder_->timeBase());
}

bool FrameCursor::seekTo(int64_t ticks) {
    ++seeks_;
    current_.reset();
    lookahead_.reset();
    lookaheadFetched_ = false;
    fresh_ = false;
    const int64_t start = decoder_->originTicks();
    int64_t target = ticks;
    int64_t back = std::max(decoder_->frameTicks(), ticksOfSeconds(1.0, decoder_->timeBase()));
    // The keyframe a seek lands on can still start after the target (reordered pictures,
    // container indexes of decoding times); step back until it does not.
    for (int attempt = 0;; ++attempt) {
        bool toStart = attempt >= 4 || target <= start;
        bool ok = (toStart ? decoder_->seekToStart() : decoder_->seek(target)).ok();
        fresh_ = ok && toStart;
        if (!ok && toStart)
            return false;
        if (ok && fetchLookahead() && (lookahead_->pts <= ticks || toStart))
            return true;
        if (toStart)
            return false;
        target -= back;
        back *= 2;
    }
}

MediaResult<const AVFrame*> FrameCursor::frameAt(int64_t ticks) {
    if (!holdsFrameFor(ticks)) {
        decoder_->skipUnreferencedBefore(ticks);
        if (shouldSeek(ticks) && !seekTo(ticks))
            return failure(decoder_->error());
        while (true) {
            if (interrupted_ && interrupted_())
                return MediaError(MediaErrorKind::cancelled, "a newer request came first");
            if (!lookaheadFetched_ && !fetchLookahead())
                break;
            if (!lookahead_ || lookahead_->pts > ticks)
                break;
            makeCurrent(std::move(lookahead_));
        }
        if (!current_) {
            if (!lookahead_)
                return failure(decoder_->error());
            // The stream starts after the requested time: its first picture is shown.
            makeCurrent(std::move(lookahead_));
            fetchLookahead();
        }
    }
    if (lookaheadFetched_ && !lookahead_) {
        // The stream has ended after the current picture. Short of its declared end (beyond a
        // frame or two of slack for variable rates), the file is damaged or incomplete, and no
        // later picture can be had.
        const VideoDecoder& d = *decoder_;
        int64_t slack = std::max(2 * d.frameTicks(), ticksOfSeconds(0.1, d.timeBase()));
        bool early = d.error() || current_->pts + slack < d.declaredEndTicks();
        if (early && ticks >= current_->pts + d.frameTicks()) {
            if (d.error())
                return *d.error();
            char text[160];
            std::snprintf(
                text, sizeof text,
                "the video stops at %.2f s, before its end at %.2f s: the file is "
                "damaged or incomplete",
                timeOfTicks(current_->pts - d.originTicks(), d.timeBase()).seconds(),
                timeOfTicks(d.declaredEndTicks() - d.originTicks(), d.timeBase()).seconds());
            return MediaError(MediaErrorKind::decode, text);
        }
    }
    return current_.get();
}

MediaResult<const AVFrame*> FrameCursor::nearbyFrameAt(int64_t ticks) {
    if (holdsFrameFor(ticks))
        return current_.get();
    decoder_->skipUnreferencedBefore(INT64_MIN);
    if (!seekTo(ticks))
        return failure(decoder_->error());
    makeCurrent(std::move(lookahead_));
    return current_.get();
}

MediaResult<const AVFrame*> FrameCursor::keyframeOnTheWay(int64_t ticks) {
    if (holdsFrameFor(ticks) || !shouldSeek(ticks))
        return nullptr;
    decoder_->skipUnreferencedBefore(INT64_MIN);
    if (!seekTo(ticks))
        return failure(decoder_->error());
    makeCurrent(std::move(lookahead_));
    return current_.get();
}

}  // namespace vantro::ff
