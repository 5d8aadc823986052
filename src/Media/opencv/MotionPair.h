#pragma once

#include <opencv2/core.hpp>

namespace vantro::cv_ {

// The motion between two neighbouring frames, measured once on their grey pictures at a working
// size: the dense flow each way, and where each frame's pixels are seen again in the other
// (forward and backward flow agree) rather than covered or uncovered.
class MotionPair {
  public:
    // Where an output instant takes its pixels from, at the working size: the offsets into the
    // earlier and the later frame, and how much of the later frame each pixel takes (0 … 1).
    struct Instant {
        cv::Mat towardEarlier;  // CV_32FC2, pixels
        cv::Mat towardLater;    // CV_32FC2, pixels
        cv::Mat laterWeight;    // CV_32FC1
    };

    // The estimate's finest level chosen by the working size.
    static constexpr int kFinestLevelBySize = -1;

    // `earlier` and `later`: CV_8UC1 of one size. `preset`: a cv::DISOpticalFlow preset;
    // `finestLevel`: the estimate's finest level (each one halves the size), or by size.
    MotionPair(const cv::Mat& earlier, const cv::Mat& later, int preset,
               int finestLevel = kFinestLevelBySize);

    cv::Size size() const { return forward_.size(); }
    // True where the motion cannot be trusted as a whole: a cut between unrelated pictures, or a
    // measurement that matched most pixels nowhere. The nearer frame is shown then.
    bool untrusted() const { return untrusted_; }
    // The instant at `position` (0 … 1) written into `instant`, whose fields are reused where they
    // have the size already (a new frame's fields are otherwise megabytes of fresh pages).
    void at(double position, Instant& instant) const;

  private:
    cv::Mat forward_;      // earlier → later
    cv::Mat backward_;     // later → earlier
    cv::Mat earlierSeen_;  // CV_32FC1, 1 where a pixel of the earlier frame is seen in the later
    cv::Mat laterSeen_;    // the same for the later frame
    bool untrusted_ = false;
};

}  // namespace vantro::cv_
