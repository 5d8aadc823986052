#include "Media/ffmpeg/FFmpegTrackPictures.h"

#include <cmath>
#include <utility>

namespace vantro::ff {

std::unique_ptr<TrackPictures> TrackPictures::open(const AssetTrack& track, std::string* error) {
    auto decoder = VideoDecoder::open(track.assetURL, track.streamIndex, error);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<TrackPictures>(new TrackPictures(track, std::move(decoder)));
}

TrackPictures::TrackPictures(const AssetTrack& track, std::unique_ptr<VideoDecoder> decoder)
    : url_(track.assetURL), streamIndex_(track.streamIndex), cursor_(std::move(decoder)) {}

int64_t TrackPictures::ticksOf(const Fraction& sourceSeconds) const {
    return floorTicks(sourceSeconds, timeBase()) + cursor_.decoder().originTicks();
}

MediaTime TrackPictures::timeOf(int64_t ticks) const {
    return timeOfTicks(ticks - cursor_.decoder().originTicks(), timeBase());
}

std::shared_ptr<const PixelBuffer> TrackPictures::pixelsAt(const Fraction& sourceSeconds, int width,
                                                           int height, bool nearby,
                                                           MediaTime* shownAt) {
    error_.clear();
    int64_t ticks = ticksOf(sourceSeconds);
    const AVFrame* frame = nearby ? cursor_.nearbyFrameAt(ticks) : cursor_.frameAt(ticks);
    if (!frame) {
        error_ = cursor_.error();
        return nullptr;
    }
    if (shownAt)
        *shownAt = timeOf(frame->pts);
    if (!pixels_ || cursor_.serial() != serial_ || width != width_ || height != height_) {
        pixels_ = converter_.convert(frame, width, height);
        serial_ = cursor_.serial();
        width_ = width;
        height_ = height;
        if (!pixels_) {
            error_ = "cannot convert the picture format";
            return nullptr;
        }
    }
    return pixels_;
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
