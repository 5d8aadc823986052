#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegVideoDecoder.h"

namespace vantro::ff {

// Finds the picture shown at a stream time: the last one starting at or before it. Requests at
// increasing times decode forward; a request behind the cursor, or past the next keyframe, seeks
// to the keyframe at or before it and decodes forward from there. One thread at a time.
class FrameCursor {
  public:
    explicit FrameCursor(std::unique_ptr<VideoDecoder> decoder);

    // The picture shown at `ticks` (the first picture for a time before it), never null; or why
    // there is none. Stays valid until the next call.
    MediaResult<const AVFrame*> frameAt(int64_t ticks);
    // The keyframe at or before `ticks` (what a seek lands on), unless the picture shown at
    // `ticks` is already at hand, which is returned instead.
    MediaResult<const AVFrame*> nearbyFrameAt(int64_t ticks);
    // The keyframe at or before `ticks` when reaching `ticks` means seeking there first (so only
    // that one picture is decoded now); null when the picture at `ticks` is near at hand instead.
    // A frameAt(ticks) after it decodes on from that keyframe.
    MediaResult<const AVFrame*> keyframeOnTheWay(int64_t ticks);
    // Asked before each picture frameAt decodes on its way: true stops it with a cancelled error
    // (a newer request has come). Null: never.
    void setInterruption(std::function<bool()> interrupted) {
        interrupted_ = std::move(interrupted);
    }
    // The picture after the one frameAt returned last, in presentation order; null at the end of
    // the stream (or before any call). Valid until the next call.
    const AVFrame* nextFrame() const { return lookaheadFetched_ ? lookahead_.get() : nullptr; }
    // Changes whenever a call returns another picture than the previous call.
    uint64_t serial() const { return serial_; }
    const VideoDecoder& decoder() const { return *decoder_; }

    // Work done so far, for tests and benchmarks.
    int seekCount() const { return seeks_; }
    int64_t decodedCount() const { return decoded_; }

  private:
    bool holdsFrameFor(int64_t ticks) const;
    bool shouldSeek(int64_t ticks) const;
    // False when no picture can be had there; the decoder's error() says why, if it knows.
    bool seekTo(int64_t ticks);
    bool fetchLookahead();
    void makeCurrent(FramePtr frame);
    static MediaError failure(const std::optional<MediaError>& cause);

    std::unique_ptr<VideoDecoder> decoder_;
    FramePtr current_;    // the picture returned last
    FramePtr lookahead_;  // the next picture in presentation order, once fetched
    bool lookaheadFetched_ = false;
    bool fresh_ = true;                  // nothing decoded since the file was opened
    int64_t firstPts_ = AV_NOPTS_VALUE;  // of the stream's first picture, once seen
    uint64_t serial_ = 0;
    std::function<bool()> interrupted_;
    int seeks_ = 0;
    int64_t decoded_ = 0;
};

}  // namespace vantro::ff
