#include <algorithm>
#include <vector>

#include "Media/CompositionVideoReader.h"
#include "Media/FrameInterpolator.h"
#include "Media/ffmpeg/FFmpegBackend.h"
#include "Media/ffmpeg/FFmpegTrackPictures.h"

namespace vantro {
namespace {

// A stretch is slowed when its output frames step through source time by less than this share of
// the source frames' own spacing: at normal speed, rounding alone must not start interpolating.
constexpr double kSlowedShare = 0.999;

// Reads a composition's first video track frame by frame: output time → segment → source time →
// the picture shown there. Sequential reads only decode forward.
class FFmpegCompositionVideoReader final : public CompositionVideoReader {
  public:
    FFmpegCompositionVideoReader(const MutableComposition& composition, MediaTime frameDuration)
        : frameDuration_(frameDuration), duration_(composition.playbackDuration()) {
        auto tracks = composition.tracksWithMediaType(MediaType::video);
        if (tracks.empty()) {
            error_ = MediaError(MediaErrorKind::invalid, "the composition has no video track");
            return;
        }
        segments_ = tracks.front()->segments();
        transform_ = tracks.front()->preferredTransform();
        naturalSize_ = tracks.front()->naturalSize();
    }

    // Only sets the next frame's number; sources are opened and decoded in nextFrame.
    bool seek(MediaTime outputTime) override {
        if (!outputTime.isValid())
            return false;
        if (outputTime < MediaTime::zero())
            outputTime = MediaTime::zero();
        // The first frame at or after the time: ⌈time / frameDuration⌉.
        ff::Fraction frames = ff::Fraction::of(outputTime) / ff::Fraction::of(frameDuration_);
        // Rounds up by negating, flooring and negating again: 0.05 s at 1/30 s per frame is 1.5
        // frames, floor(-1.5) is -2, so reading starts at frame 2.
        int64_t index = -ff::Fraction{-frames.num, frames.den}.floor();
        nextIndex_ = std::max<int64_t>(0, index);
        segmentHint_ = 0;
        // A failure is tied to the place it happened; reading elsewhere may well work.
        if (!segments_.empty())
            error_.reset();
        return true;
    }

    std::optional<Frame> nextFrame() override {
        if (error_)
            return std::nullopt;
        MediaTime t = MediaTime::make(nextIndex_ * frameDuration_.value, frameDuration_.timescale);
        if (t >= duration_)
            return std::nullopt;
        const CompositionSegment* segment = segmentAt(t);
        if (!segment)
            return std::nullopt;
        Frame frame{t, nullptr, transform_, nullptr};
        if (segment->isEmpty()) {
            frame.pixels = blackFrame();
        } else {
            if (!openSource(*segment->sourceTrack))
                return std::nullopt;
            const ff::Fraction source = sourceTimeOf(*segment, t);
            int width = 0, height = 0;
            ff::codedSizeFitting(segment->sourceTrack->naturalSize, transform_, maximumSize_,
                                 &width, &height);
            const double step = stepOf(*segment);
            if (planar_ && maximumSize_.width <= 0 && maximumSize_.height <= 0) {
                auto planar = interpolator_ ? smoothed(pictures_->planarAround(source), step)
                                            : pictures_->planarAt(source);
                if (!planar) {
                    error_ = planar.error();
                    return std::nullopt;
                }
                frame.planar = *planar;
            }
            if (!frame.planar) {
                auto pixels = interpolator_
                                  ? smoothed(pictures_->pixelsAround(source, width, height), step)
                                  : pictures_->pixelsAt(source, width, height);
                if (!pixels) {
                    error_ = pixels.error();
                    return std::nullopt;
                }
                frame.pixels = *pixels;
            }
        }
        ++nextIndex_;
        return frame;
    }

    std::optional<Frame> keyframeOnTheWay() override {
        if (error_)
            return std::nullopt;
        MediaTime t = MediaTime::make(nextIndex_ * frameDuration_.value, frameDuration_.timescale);
        const CompositionSegment* segment = t < duration_ ? segmentAt(t) : nullptr;
        if (!segment || segment->isEmpty() || !openSource(*segment->sourceTrack))
            return std::nullopt;
        int width = 0, height = 0;
        ff::codedSizeFitting(segment->sourceTrack->naturalSize, transform_, maximumSize_, &width,
                             &height);
        // A failure here is the exact read's to report, where it happens again.
        auto pixels = pictures_->keyframeOnTheWay(sourceTimeOf(*segment, t), width, height);
        if (!pixels || !*pixels)
            return std::nullopt;
        return Frame{t, *pixels, transform_, nullptr};
    }

    std::optional<Frame> sourceFrameOnTheWay() override {
        const bool planarFrames = planar_ && maximumSize_.width <= 0 && maximumSize_.height <= 0;
        if (error_ || planarFrames || !interpolator_ ||
            interpolator_->smoothing() != FrameSmoothing::motion)
            return std::nullopt;
        MediaTime t = MediaTime::make(nextIndex_ * frameDuration_.value, frameDuration_.timescale);
        const CompositionSegment* segment = t < duration_ ? segmentAt(t) : nullptr;
        if (!segment || segment->isEmpty() || !openSource(*segment->sourceTrack))
            return std::nullopt;
        // Slowed by the track's own rate: the picture after the one shown is not decoded yet.
        const double rate = segment->sourceTrack->nominalFrameRate;
        if (!(rate > 0) || !(stepOf(*segment) < kSlowedShare / rate))
            return std::nullopt;
        int width = 0, height = 0;
        ff::codedSizeFitting(segment->sourceTrack->naturalSize, transform_, maximumSize_, &width,
                             &height);
        // The picture the next read starts from, decoded here and at hand for it. A failure is that
        // read's to report, where it happens again.
        const ff::Fraction source = sourceTimeOf(*segment, t);
        MediaTime shownAt = MediaTime::invalid();
        auto pixels = pictures_->pixelsAt(source, width, height, false, &shownAt);
        if (!pixels || !shownAt.isValid() || !((source - ff::Fraction::of(shownAt)).num > 0) ||
            !interpolator_->measures(*pixels, nullptr))
            return std::nullopt;
        return Frame{t, *pixels, transform_, nullptr};
    }

    void setInterruption(std::function<bool()> interrupted) override {
        interruption_ = std::move(interrupted);
        if (pictures_)
            pictures_->setInterruption(interruption_);
    }

    std::optional<MediaError> error() const override { return error_; }
    MediaTime duration() const override { return duration_; }
    void setPlanarFrames(bool planar) override { planar_ = planar; }
    void setSmoothing(FrameSmoothing smoothing) override {
        interpolator_ = FrameInterpolator::make(smoothing);
    }
    void setMaximumSize(Size size) override {
        maximumSize_ = size;
        black_.reset();
    }

  private:
    // The picture shown between the two source pictures `found` holds, `step` source seconds
    // after the previous output frame: the earlier one, or, in a slowed stretch, one made from
    // both.
    template <class Picture>
    MediaResult<std::shared_ptr<const Picture>> smoothed(
        MediaResult<ff::TrackPictures::Around<Picture>> found, double step) {
        if (!found)
            return found.error();
        const auto& a = *found;
        if (!slowed(a, step))
            return a.earlier;
        // A motion estimate is not begun for a read nobody waits for any more (a newer seek).
        if (interruption_ && interpolator_->measures(a.earlier, a.later) && interruption_())
            return MediaError(MediaErrorKind::cancelled, "a newer request came first");
        return interpolator_->between(a.earlier, a.later, a.position);
    }

    // Source seconds per output frame in a stretch.
    double stepOf(const CompositionSegment& segment) const {
        return frameDuration_.seconds() * segment.source.duration.seconds() /
               segment.target.duration.seconds();
    }

    // Whether the two pictures around an instant lie in a slowed stretch, where the frame between
    // them is made from both.
    template <class Picture>
    static bool slowed(const ff::TrackPictures::Around<Picture>& a, double step) {
        return a.earlier && a.later &&
               step < (a.laterTime - a.earlierTime).seconds() * kSlowedShare;
    }

    // The source time exactly, so that a picture starting right at it is the one shown.
    static ff::Fraction sourceTimeOf(const CompositionSegment& segment, MediaTime t) {
        return ff::Fraction::of(segment.source.start) +
               (ff::Fraction::of(t) - ff::Fraction::of(segment.target.start)) *
                   ff::Fraction::of(segment.source.duration) /
                   ff::Fraction::of(segment.target.duration);
    }

    // Starts at the segment found last, so sequential reads rarely search; an earlier time
    // restarts from the first segment.
    const CompositionSegment* segmentAt(MediaTime t) {
        if (segmentHint_ >= segments_.size() || segments_[segmentHint_].target.start > t)
            segmentHint_ = 0;
        for (size_t i = segmentHint_; i < segments_.size(); ++i) {
            const auto& s = segments_[i];
            // Skipping segments of no length also keeps the division by the target duration in
            // nextFrame from meeting zero.
            if (s.target.containsTime(t) && s.target.duration > MediaTime::zero()) {
                segmentHint_ = i;
                return &s;
            }
        }
        return nullptr;
    }

    bool openSource(const AssetTrack& track) {
        if (pictures_ && pictures_->url() == track.assetURL &&
            pictures_->streamIndex() == track.streamIndex)
            return true;
        auto opened = ff::TrackPictures::open(track);
        if (!opened) {
            pictures_.reset();
            error_ = opened.error();
            return false;
        }
        pictures_ = std::move(*opened);
        pictures_->setInterruption(interruption_);
        return true;
    }

    // What an empty stretch of the track shows.
    std::shared_ptr<const PixelBuffer> blackFrame() {
        if (!black_) {
            int width = 0, height = 0;
            ff::codedSizeFitting(naturalSize_, transform_, maximumSize_, &width, &height);
            auto b = PixelBuffer::make(std::max(1, width), std::max(1, height));
            // Sets the fourth byte of each pixel, its alpha, so the frame is opaque.
            for (size_t i = 3; i < b->data.size(); i += 4)
                b->data[i] = 255;
            black_ = std::move(b);
        }
        return black_;
    }

    const MediaTime frameDuration_;
    const MediaTime duration_;
    std::vector<CompositionSegment> segments_;
    AffineTransform transform_;
    Size naturalSize_;
    Size maximumSize_;
    int64_t nextIndex_ = 0;
    size_t segmentHint_ = 0;
    bool planar_ = false;
    std::function<bool()> interruption_;
    std::unique_ptr<ff::TrackPictures> pictures_;
    std::shared_ptr<const PixelBuffer> black_;
    std::unique_ptr<FrameInterpolator> interpolator_;
    std::optional<MediaError> error_;
};

}  // namespace

std::unique_ptr<CompositionVideoReader> ff::makeVideoReader(const MutableComposition& composition,
                                                            MediaTime frameDuration) {
    if (!frameDuration.isValid() || frameDuration <= MediaTime::zero())
        frameDuration = MediaTime::make(1, 30);
    return std::make_unique<FFmpegCompositionVideoReader>(composition, frameDuration);
}

}  // namespace vantro
