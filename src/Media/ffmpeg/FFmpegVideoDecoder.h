#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// Demuxes and decodes one video stream of a file; pictures come in presentation order with their
// pts set (best-effort timestamps). Frame-threaded decoding. One thread at a time.
class VideoDecoder {
  public:
    // Fails when the file or its decoder cannot be opened.
    static MediaResult<std::unique_ptr<VideoDecoder>> open(const std::string& path,
                                                           int streamIndex);

    AVRational timeBase() const { return stream_->time_base; }
    // Stream ticks of source time zero: the file's start, shared by all its tracks.
    int64_t originTicks() const { return origin_; }
    // Where the pictures should end by the container's account; INT64_MAX when it does not say.
    int64_t declaredEndTicks() const { return declaredEnd_; }
    // One frame at the nominal rate, at least one tick.
    int64_t frameTicks() const { return frameTicks_; }
    int width() const { return stream_->codecpar->width; }
    int height() const { return stream_->codecpar->height; }

    // Repositions at the keyframe at or before `ticks`. A failed seek also ends decoding, and
    // error() keeps why.
    MediaStatus seek(int64_t ticks);
    // Repositions at the first picture of the stream; fails as seek() does.
    MediaStatus seekToStart();
    // The next picture; nothing at the end of the stream or after a failure.
    FramePtr decodeNext();
    // Pictures that no other picture refers to and that start well before `ticks` are skipped
    // unseen (they would only be dropped); INT64_MIN decodes everything.
    void skipUnreferencedBefore(int64_t ticks);
    // Set once decodeNext() has run out, cleanly or not.
    bool finished() const { return finished_; }
    // Why decoding stopped early; empty while all is well.
    const std::optional<MediaError>& error() const { return error_; }
    // The container index's last keyframe timestamp at or before `ticks`; nothing without an
    // index. (Timestamps of the index may be decoding times, never later than the picture's.)
    std::optional<int64_t> indexedKeyframeAtOrBefore(int64_t ticks) const;
    // The index's first keyframe timestamp; nothing without an index.
    std::optional<int64_t> firstIndexedKeyframe() const;

  private:
    VideoDecoder() = default;
    bool readAndSend();
    void resetAfterSeek();

    FormatInputPtr format_;
    CodecContextPtr codec_;
    PacketPtr packet_ = makePacket();
    AVStream* stream_ = nullptr;
    int streamIndex_ = -1;
    int64_t origin_ = 0;
    int64_t declaredEnd_ = INT64_MAX;
    int64_t frameTicks_ = 1;
    int64_t lastPts_ = AV_NOPTS_VALUE;
    int64_t skipBefore_ = INT64_MIN;
    bool draining_ = false;
    bool finished_ = false;
    std::optional<MediaError> error_;
};

}  // namespace vantro::ff
