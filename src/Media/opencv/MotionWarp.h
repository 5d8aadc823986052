#pragma once

#include <opencv2/core.hpp>

#include "Media/opencv/MotionPair.h"

namespace vantro::cv_ {

// One 8-bit plane (1 to 4 channels) of the output instant: the earlier and the later plane, each
// sampled along the instant's offsets (measured at the working size, scaled to the plane's) and
// mixed by its weights. Works in bands of rows, so that a large picture needs no full-size
// sampling maps. `out` has the planes' size and type.
void warpPlane(const cv::Mat& earlier, const cv::Mat& later, const MotionPair::Instant& instant,
               cv::Mat& out);

}  // namespace vantro::cv_
