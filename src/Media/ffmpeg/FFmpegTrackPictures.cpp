#include "Media/ffmpeg/FFmpegTrackPictures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vantro::ff {

MediaResult<std::unique_ptr<TrackPictures>> TrackPictures::open(const AssetTrack& track) {
    auto decoder = VideoDecoder::open(track.assetURL, track.streamIndex);
    if (!decoder)
        return decoder.error();
    return std::unique_ptr<TrackPictures>(new TrackPictures(track, std::move(*decoder)));
}

TrackPictures::TrackPictures(const AssetTrack& track, std::unique_ptr<VideoDecoder> decoder)
    : url_(track.assetURL), streamIndex_(track.streamIndex), cursor_(std::move(decoder)) {}

int64_t TrackPictures::ticksOf(const Fraction& sourceSeconds) const {
    return floorTicks(sourceSeconds, timeBase()) + cursor_.decoder().originTicks();
}

MediaTime TrackPictures::timeOf(int64_t ticks) const {
    return timeOfTicks(ticks - cursor_.decoder().originTicks(), timeBase());
}

MediaResult<std::shared_ptr<const PixelBuffer>> TrackPictures::pixelsAt(
    const Fraction& sourceSeconds, int width, int height, bool nearby, MediaTime* shownAt) {
    int64_t ticks = ticksOf(sourceSeconds);
    auto found = nearby ? cursor_.nearbyFrameAt(ticks) : cursor_.frameAt(ticks);
    if (!found)
        return found.error();
    const AVFrame* frame = *found;
    if (shownAt)
        *shownAt = timeOf(frame->pts);
    return convertCurrent(frame, width, height);
}

MediaResult<std::shared_ptr<const PixelBuffer>> TrackPictures::keyframeOnTheWay(
    const Fraction& sourceSeconds, int width, int height) {
    auto found = cursor_.keyframeOnTheWay(ticksOf(sourceSeconds));
    if (!found)
        return found.error();
    if (!*found)
        return std::shared_ptr<const PixelBuffer>();
    return convertCurrent(*found, width, height);
}

MediaResult<std::shared_ptr<const PixelBuffer>> TrackPictures::convertCurrent(const AVFrame* frame,
                                                                              int width,
                                                                              int height) {
    if (!pixels_ || cursor_.serial() != serial_ || width != width_ || height != height_) {
        auto converted = converter_.convert(frame, width, height);
        if (!converted) {
            pixels_.reset();
            return converted.error();
        }
        pixels_ = std::move(*converted);
        serial_ = cursor_.serial();
        width_ = width;
        height_ = height;
    }
    return pixels_;
}

namespace {

// The colours of a decoded picture when the planar path can take it as it is.
std::optional<YuvMatrix> planarMatrixOf(const AVFrame* f) {
    switch (f->colorspace) {
        case AVCOL_SPC_BT709:
            return YuvMatrix::bt709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return YuvMatrix::bt601;
        case AVCOL_SPC_UNSPECIFIED:
            // Untagged: HD pictures are BT.709 by convention, smaller ones BT.601 (as the
            // converter assumes).
            return f->height >= 720 ? YuvMatrix::bt709 : YuvMatrix::bt601;
        default:
            return std::nullopt;
    }
}

// The decoder's own planes of `frame`, borrowed; null when the planar path cannot take it.
std::shared_ptr<const PlanarPicture> borrowedPlanes(const AVFrame* frame) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P)
        return nullptr;
    auto matrix = planarMatrixOf(frame);
    if (!matrix || frame->width <= 0 || frame->height <= 0)
        return nullptr;
    // A new reference to the decoder's buffers: they return to its pool once the picture is
    // dropped, so the steady state allocates no frame memory.
    std::shared_ptr<AVFrame> ref(av_frame_clone(frame), [](AVFrame* f) { av_frame_free(&f); });
    if (!ref)
        return nullptr;
    auto p = std::make_shared<PlanarPicture>();
    p->width = ref->width;
    p->height = ref->height;
    for (int i = 0; i < 3; ++i) {
        p->planes[i] = ref->data[i];
        p->strides[i] = ref->linesize[i];
        if (!p->planes[i] || p->strides[i] <= 0)
            return nullptr;
    }
    p->matrix = *matrix;
    p->fullRange = format == AV_PIX_FMT_YUVJ420P || ref->color_range == AVCOL_RANGE_JPEG;
    p->owner = std::move(ref);
    return p;
}

}  // namespace

MediaResult<std::shared_ptr<const PlanarPicture>> TrackPictures::planarAt(
    const Fraction& sourceSeconds) {
    auto found = cursor_.frameAt(ticksOf(sourceSeconds));
    if (!found)
        return found.error();
    if (planar_ && cursor_.serial() == planarSerial_)
        return planar_;
    planar_ = borrowedPlanes(*found);
    if (planar_)
        planarSerial_ = cursor_.serial();
    return planar_;
}

template <class Picture>
void TrackPictures::placeBetween(Around<Picture>& around, const Fraction& sourceSeconds,
                                 const AVFrame* earlier, const AVFrame* later) const {
    around.earlierTime = timeOf(earlier->pts);
    if (!later || later->pts <= earlier->pts) {
        around.later.reset();
        return;
    }
    around.laterTime = timeOf(later->pts);
    // The exact time in stream ticks, against the two pictures' starts.
    const AVRational tb = timeBase();
    Fraction ticks = sourceSeconds / Fraction::reduce(tb.num, tb.den) +
                     Fraction::reduce(cursor_.decoder().originTicks(), 1);
    Fraction share = (ticks - Fraction::reduce(earlier->pts, 1)) /
                     Fraction::reduce(later->pts - earlier->pts, 1);
    around.position =
        std::clamp(static_cast<double>(share.num) / static_cast<double>(share.den), 0.0, 1.0);
}

MediaResult<TrackPictures::Around<PixelBuffer>> TrackPictures::pixelsAround(
    const Fraction& sourceSeconds, int width, int height) {
    auto found = cursor_.frameAt(ticksOf(sourceSeconds));
    if (!found)
        return found.error();
    const AVFrame* shown = *found;
    // The picture that was next is now the one shown: its bitmap is at hand.
    if (nextPixels_ && shown->pts == nextPts_ && width == nextWidth_ && height == nextHeight_ &&
        cursor_.serial() != serial_) {
        pixels_ = nextPixels_;
        serial_ = cursor_.serial();
        width_ = width;
        height_ = height;
    }
    auto earlier = pixelsAt(sourceSeconds, width, height);
    if (!earlier)
        return earlier.error();
    Around<PixelBuffer> around;
    around.earlier = *earlier;
    const AVFrame* next = cursor_.nextFrame();
    if (next &&
        (!nextPixels_ || next->pts != nextPts_ || width != nextWidth_ || height != nextHeight_)) {
        auto converted = converter_.convert(next, width, height);
        nextPixels_.reset();
        nextPlanar_.reset();
        if (converted) {
            nextPixels_ = std::move(*converted);
            nextPts_ = next->pts;
            nextWidth_ = width;
            nextHeight_ = height;
        }
    }
    around.later = next ? nextPixels_ : nullptr;
    placeBetween(around, sourceSeconds, shown, around.later ? next : nullptr);
    return around;
}

MediaResult<TrackPictures::Around<PlanarPicture>> TrackPictures::planarAround(
    const Fraction& sourceSeconds) {
    auto earlier = planarAt(sourceSeconds);
    if (!earlier)
        return earlier.error();
    Around<PlanarPicture> around;
    around.earlier = *earlier;
    // planarAt found the picture: asking again returns it without decoding.
    const AVFrame* shown = cursor_.frameAt(ticksOf(sourceSeconds)).value();
    const AVFrame* next = cursor_.nextFrame();
    if (next && (!nextPlanar_ || next->pts != nextPts_)) {
        nextPixels_.reset();
        nextPlanar_ = borrowedPlanes(next);
        nextPts_ = next->pts;
        nextWidth_ = nextHeight_ = -1;
    }
    around.later = next && around.earlier ? nextPlanar_ : nullptr;
    placeBetween(around, sourceSeconds, shown, around.later ? next : nullptr);
    return around;
}

void codedSizeFitting(Size coded, const AffineTransform& t, Size maximum, int* width, int* height) {
    int w = static_cast<int>(std::lround(coded.width));
    int h = static_cast<int>(std::lround(coded.height));
    if (maximum.width <= 0 && maximum.height <= 0) {
        *width = w;
        *height = h;
        return;
    }
    // A quarter turn swaps which coded side ends up horizontal.
    bool swapped = std::fabs(t.b) > std::fabs(t.a);
    double maxW = swapped ? maximum.height : maximum.width;
    double maxH = swapped ? maximum.width : maximum.height;
    fitWithin(w, h, maxW, maxH, width, height);
}

}  // namespace vantro::ff
