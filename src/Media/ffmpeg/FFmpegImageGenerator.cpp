#include <mutex>

#include "Media/ImageGenerator.h"
#include "Media/VideoComposition.h"
#include "Media/ffmpeg/FFmpegBackend.h"
#include "Media/ffmpeg/FFmpegTrackPictures.h"
#include "Media/ffmpeg/OrientedPixels.h"

namespace vantro {
namespace {

// Grabs frames of an asset's first video track through one forward-moving frame cursor. Every
// public call takes the mutex: effects grab footage from render threads of preview and export.
class FFmpegImageGenerator final : public ImageGenerator {
  public:
    explicit FFmpegImageGenerator(std::shared_ptr<const Asset> asset) : asset_(std::move(asset)) {
        // A missing asset or video track is not reported here; track_ stays null and each grab
        // returns the error.
        if (asset_)
            track_ = asset_->firstTrack(MediaType::video);
    }

    void setRequestedTimeToleranceBefore(MediaTime tolerance) override {
        std::lock_guard lock(mutex_);
        toleranceBefore_ = tolerance;
    }
    void setRequestedTimeToleranceAfter(MediaTime tolerance) override {
        std::lock_guard lock(mutex_);
        toleranceAfter_ = tolerance;
    }
    void setAppliesPreferredTrackTransform(bool applies) override {
        std::lock_guard lock(mutex_);
        applies_ = applies;
    }
    void setMaximumSize(Size size) override {
        std::lock_guard lock(mutex_);
        maximumSize_ = size;
    }

    MediaResult<Image> copyImage(MediaTime time, MediaTime* actualTime) override {
        std::lock_guard lock(mutex_);
        auto pixels = grab(time, actualTime);
        if (!pixels)
            return pixels.error();
        // Quarter turns and mirrors were applied to the bitmap; any other angle is left to the
        // renderer.
        if (applies_ && !ff::isAxisAligned(track_->preferredTransform))
            return displayOrientedImage(*pixels, track_->preferredTransform);
        return Image::fromPixels(*pixels);
    }

    MediaResult<std::shared_ptr<const PixelBuffer>> copyPixels(MediaTime time,
                                                               MediaTime* actualTime) override {
        std::lock_guard lock(mutex_);
        return grab(time, actualTime);
    }

    Statistics statistics() const override {
        std::lock_guard lock(mutex_);
        // Nothing is opened before the first grab that passes its checks, so until then there is
        // no cursor to ask.
        if (!pictures_)
            return {};
        return {pictures_->cursor().seekCount(), pictures_->cursor().decodedCount()};
    }

  private:
    // The upright (when asked) and scaled bitmap at `time`; the mutex is held.
    MediaResult<std::shared_ptr<const PixelBuffer>> grab(MediaTime time, MediaTime* actualTime) {
        if (!track_) {
            if (asset_ && asset_->error())
                return *asset_->error();
            return MediaError(MediaErrorKind::invalid, "the asset has no video track");
        }
        if (!time.isValid() || time < MediaTime::zero())
            return MediaError(MediaErrorKind::invalid, "invalid time " + time.description());
        MediaTime end = track_->timeRange.end();
        if (end > MediaTime::zero() && time > end) {
            return MediaError(MediaErrorKind::invalid, "the time " +
                                                           std::to_string(time.seconds()) +
                                                           " s is past the end of the video (" +
                                                           std::to_string(end.seconds()) + " s)");
        }
        if (!pictures_) {
            auto opened = ff::TrackPictures::open(*track_);
            if (!opened)
                return opened.error();
            pictures_ = std::move(*opened);
        }
        const AffineTransform& transform = track_->preferredTransform;
        int width = 0, height = 0;
        ff::codedSizeFitting(track_->naturalSize, applies_ ? transform : AffineTransform{},
                             maximumSize_, &width, &height);

        ff::Fraction at = ff::Fraction::of(time);
        MediaTime shownAt = MediaTime::invalid();
        std::shared_ptr<const PixelBuffer> coded;
        // Any tolerance before the time lets a keyframe stand in when it is close enough: no
        // decoding forward from it.
        if (toleranceBefore_ > MediaTime::zero()) {
            auto nearby = pictures_->pixelsAt(at, width, height, true, &shownAt);
            if (nearby && !(time - shownAt > toleranceBefore_))
                coded = *nearby;
        }
        if (!coded) {
            auto exact = pictures_->pixelsAt(at, width, height, false, &shownAt);
            if (!exact)
                return exact.error();
            coded = *exact;
        }
        if (actualTime)
            *actualTime = shownAt;
        if (!applies_ || transform.isIdentity() || !ff::isAxisAligned(transform))
            return coded;
        if (coded != lastCoded_) {
            lastUpright_ = ff::orientedPixels(*coded, transform);
            lastCoded_ = coded;
        }
        return lastUpright_;
    }

    mutable std::mutex mutex_;
    const std::shared_ptr<const Asset> asset_;
    std::shared_ptr<const AssetTrack> track_;
    // Infinite until the caller narrows it, so by default the nearby picture is preferred to exact
    // decoding.
    MediaTime toleranceBefore_ = MediaTime::positiveInfinity();
    MediaTime toleranceAfter_ = MediaTime::positiveInfinity();
    bool applies_ = false;
    Size maximumSize_;
    std::unique_ptr<ff::TrackPictures> pictures_;
    std::shared_ptr<const PixelBuffer> lastCoded_, lastUpright_;
};

}  // namespace

std::shared_ptr<ImageGenerator> ff::makeImageGenerator(std::shared_ptr<const Asset> asset) {
    return std::make_shared<FFmpegImageGenerator>(std::move(asset));
}

}  // namespace vantro
