#pragma once

#include <memory>

#include <opencv2/core.hpp>

#include "Media/FrameInterpolator.h"
#include "Media/opencv/MotionPair.h"

namespace vantro::cv_ {

// The motion is measured on the pictures at half their size (the estimate's own finest level
// is coarser still, and the warp runs at full size), at least 320 pixels wide where the picture
// has them, and at most 640 × 360, which keeps the estimate's time and memory bounded for 1080p,
// 4K and 8K alike.
inline constexpr double kWorkingScale = 0.5;
inline constexpr int kWorkingMinimumWidth = 320;
inline constexpr int kWorkingWidth = 640;
inline constexpr int kWorkingHeight = 360;

// The interpolator over OpenCV: DIS optical flow for the motion, its own banded warp for the
// pixels. Keeps the motion of the last pair of frames.
class OpenCVFrameInterpolator final : public FrameInterpolator {
  public:
    // `preset`: a cv::DISOpticalFlow preset; `finestLevel`: its finest level, or by size.
    OpenCVFrameInterpolator(FrameSmoothing smoothing, int preset,
                            int finestLevel = MotionPair::kFinestLevelBySize);

    FrameSmoothing smoothing() const override { return smoothing_; }
    bool measures(const std::shared_ptr<const void>& earlier,
                  const std::shared_ptr<const void>& later) const override {
        return smoothing_ == FrameSmoothing::motion &&
               !(pair_ && earlier == earlierKey_ && (!later || later == laterKey_));
    }
    std::shared_ptr<const PixelBuffer> between(const std::shared_ptr<const PixelBuffer>& earlier,
                                               const std::shared_ptr<const PixelBuffer>& later,
                                               double position) override;
    std::shared_ptr<const PlanarPicture> between(
        const std::shared_ptr<const PlanarPicture>& earlier,
        const std::shared_ptr<const PlanarPicture>& later, double position) override;

  private:
    // The motion between the two frames, measured on `earlierGrey` and `laterGrey` (made on
    // demand) unless it is the pair of the previous call.
    template <class Grey>
    const MotionPair& pairFor(const std::shared_ptr<const void>& earlier,
                              const std::shared_ptr<const void>& later, Grey&& greyOf);

    const FrameSmoothing smoothing_;
    const int preset_;
    const int finestLevel_;
    std::shared_ptr<const void> earlierKey_, laterKey_;
    std::unique_ptr<MotionPair> pair_;
    MotionPair::Instant instant_;  // the fields of the latest instant, reused
};

}  // namespace vantro::cv_
