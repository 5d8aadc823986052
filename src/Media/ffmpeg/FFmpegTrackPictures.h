#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"
#include "Imaging/PlanarPicture.h"
#include "Media/Asset.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/ffmpeg/FFmpegFrameCursor.h"
#include "Media/ffmpeg/FFmpegPictureConverter.h"
#include "Media/ffmpeg/FFmpegTime.h"

namespace vantro::ff {

// Bitmaps of one video track by source time, shared by the composition reader and the still
// generator: a frame cursor plus conversion, reusing the last bitmap while the same picture is
// shown (slow motion repeats pictures). One thread at a time.
class TrackPictures {
  public:
    // Fails when the track's file cannot be decoded.
    static MediaResult<std::unique_ptr<TrackPictures>> open(const AssetTrack& track);

    const std::string& url() const { return url_; }
    int streamIndex() const { return streamIndex_; }
    AVRational timeBase() const { return cursor_.decoder().timeBase(); }
    // Stream ticks of an exact source time, rounded down (see floorTicks).
    int64_t ticksOf(const Fraction& sourceSeconds) const;
    // The source time of stream ticks.
    MediaTime timeOf(int64_t ticks) const;

    // The picture shown at `sourceSeconds` as `width` × `height` RGBA (0: coded size). With
    // `nearby`, the keyframe at or before the time will do (see FrameCursor::nearbyFrameAt).
    // Never null when it succeeds. `shownAt` receives the picture's own time.
    MediaResult<std::shared_ptr<const PixelBuffer>> pixelsAt(const Fraction& sourceSeconds,
                                                             int width, int height,
                                                             bool nearby = false,
                                                             MediaTime* shownAt = nullptr);
    // As pixelsAt, the keyframe FrameCursor::keyframeOnTheWay finds; null when there is none.
    MediaResult<std::shared_ptr<const PixelBuffer>> keyframeOnTheWay(const Fraction& sourceSeconds,
                                                                     int width, int height);
    void setInterruption(std::function<bool()> interrupted) {
        cursor_.setInterruption(std::move(interrupted));
    }
    // The picture shown at `sourceSeconds` as the decoder's own 8-bit 4:2:0 planes, borrowed
    // (no copy); null when the picture is in another format or has colours the planar path does
    // not know (pixelsAt then converts it). Fails when there is no picture at all.
    MediaResult<std::shared_ptr<const PlanarPicture>> planarAt(const Fraction& sourceSeconds);
    const FrameCursor& cursor() const { return cursor_; }

    // The two pictures around a source time: the one shown there and the one after it (null at
    // the end of the stream), and where the time lies between their starts (0 … 1).
    template <class Picture>
    struct Around {
        std::shared_ptr<const Picture> earlier, later;
        MediaTime earlierTime, laterTime = MediaTime::invalid();
        double position = 0;
    };
    // As pixelsAt; the later picture is converted alike.
    MediaResult<Around<PixelBuffer>> pixelsAround(const Fraction& sourceSeconds, int width,
                                                  int height);
    // As planarAt: both null when the pictures are in a format the planar path does not take.
    MediaResult<Around<PlanarPicture>> planarAround(const Fraction& sourceSeconds);

  private:
    TrackPictures(const AssetTrack& track, std::unique_ptr<VideoDecoder> decoder);

    std::string url_;
    int streamIndex_;
    FrameCursor cursor_;
    PictureConverter converter_;
    uint64_t serial_ = 0;
    int width_ = 0, height_ = 0;
    std::shared_ptr<const PixelBuffer> pixels_;
    // The current picture as width × height RGBA (the bitmap kept for repeats).
    MediaResult<std::shared_ptr<const PixelBuffer>> convertCurrent(const AVFrame* frame, int width,
                                                                   int height);
    uint64_t planarSerial_ = 0;
    std::shared_ptr<const PlanarPicture> planar_;
    // The picture after the current one, kept while it is next, so that every output instant
    // between the same two pictures gets the same objects.
    int64_t nextPts_ = 0;
    int nextWidth_ = -1, nextHeight_ = -1;
    std::shared_ptr<const PixelBuffer> nextPixels_;
    std::shared_ptr<const PlanarPicture> nextPlanar_;

    template <class Picture>
    void placeBetween(Around<Picture>& around, const Fraction& sourceSeconds,
                      const AVFrame* earlier, const AVFrame* later) const;
};

// The size of a coded picture scaled to fit `maximum` once turned by `transform` (the maximum is
// meant for the upright picture); `maximum` of (0, 0) keeps the coded size.
void codedSizeFitting(Size coded, const AffineTransform& transform, Size maximum, int* width,
                      int* height);

}  // namespace vantro::ff
