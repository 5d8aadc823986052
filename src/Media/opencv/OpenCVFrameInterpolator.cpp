#include "Media/opencv/OpenCVFrameInterpolator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "Media/opencv/MotionWarp.h"

namespace vantro {
namespace cv_ {
namespace {

cv::Size workingSize(int width, int height) {
    double scale = std::min(1.0, std::max(kWorkingScale, double(kWorkingMinimumWidth) / width));
    scale = std::min({scale, double(kWorkingWidth) / width, double(kWorkingHeight) / height});
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

cv::Mat viewOf(const PixelBuffer& b) {
    return cv::Mat(b.height, b.width, CV_8UC4, const_cast<uint8_t*>(b.data.data()),
                   static_cast<size_t>(b.stride));
}

cv::Mat viewOf(const PlanarPicture& p, int plane) {
    const int w = plane == 0 ? p.width : p.chromaWidth();
    const int h = plane == 0 ? p.height : p.chromaHeight();
    return cv::Mat(h, w, CV_8UC1, const_cast<uint8_t*>(p.planes[plane]),
                   static_cast<size_t>(p.strides[plane]));
}

// A grey picture brought to the working size. Down to half the size a bilinear sample is the
// mean of the pixels it lands between (at exactly half, a 2 × 2 box) and takes a tenth of an
// area average at a size that is no whole fraction; further down the area average keeps detail
// from aliasing.
cv::Mat shrunk(const cv::Mat& grey, cv::Size size) {
    if (size == grey.size())
        return grey;
    cv::Mat small;
    const bool halfOrMore = size.width * 2 >= grey.cols && size.height * 2 >= grey.rows;
    cv::resize(grey, small, size, 0, 0, halfOrMore ? cv::INTER_LINEAR : cv::INTER_AREA);
    return small;
}

// Grey first: one channel to shrink instead of four.
cv::Mat greyOf(const PixelBuffer& b) {
    cv::Mat grey;
    cv::cvtColor(viewOf(b), grey, cv::COLOR_RGBA2GRAY);
    return shrunk(grey, workingSize(b.width, b.height));
}

cv::Mat greyOf(const PlanarPicture& p) {
    cv::Mat grey = shrunk(viewOf(p, 0), workingSize(p.width, p.height));
    // The estimate keeps its pictures beyond the decoder's.
    return grey.data == p.planes[0] ? grey.clone() : grey;
}

bool sameShape(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width == b.width && a.height == b.height && a.width > 0 && a.height > 0 &&
           a.stride >= a.width * 4 && b.stride >= b.width * 4;
}

bool sameShape(const PlanarPicture& a, const PlanarPicture& b) {
    return a.width == b.width && a.height == b.height && a.width > 0 && a.height > 0 &&
           a.matrix == b.matrix && a.fullRange == b.fullRange;
}

// The picture shown as it is, when no new one is made: an instant on a source frame or outside
// the pair, a missing neighbour, or neighbours of different shapes (then the nearer one).
template <class Picture>
const std::shared_ptr<const Picture>* shownAsIs(const std::shared_ptr<const Picture>& earlier,
                                                const std::shared_ptr<const Picture>& later,
                                                double position) {
    if (!(position > 0) || !later)
        return &earlier;
    if (position >= 1 || !earlier)
        return &later;
    if (!sameShape(*earlier, *later))
        return position < 0.5 ? &earlier : &later;
    return nullptr;
}

// An RGBA bitmap for `out` to be written into.
std::shared_ptr<PixelBuffer> pixelsLike(const PixelBuffer& like, cv::Mat* view) {
    auto out = PixelBuffer::make(like.width, like.height);
    out->opaque = like.opaque;
    *view = viewOf(*out);
    return out;
}

// A planar picture owning its planes, for the three planes to be written into.
std::shared_ptr<PlanarPicture> planarLike(const PlanarPicture& like, cv::Mat views[3]) {
    auto p = std::make_shared<PlanarPicture>();
    p->width = like.width;
    p->height = like.height;
    p->matrix = like.matrix;
    p->fullRange = like.fullRange;
    const size_t luma = static_cast<size_t>(p->width) * p->height;
    const size_t chroma = static_cast<size_t>(p->chromaWidth()) * p->chromaHeight();
    auto storage = std::make_shared<std::vector<uint8_t>>(luma + 2 * chroma);
    uint8_t* base = storage->data();
    p->planes[0] = base;
    p->planes[1] = base + luma;
    p->planes[2] = base + luma + chroma;
    p->strides[0] = p->width;
    p->strides[1] = p->strides[2] = p->chromaWidth();
    p->owner = std::move(storage);
    for (int i = 0; i < 3; ++i)
        views[i] = viewOf(*p, i);
    return p;
}

void crossFade(const cv::Mat& earlier, const cv::Mat& later, double position, cv::Mat& out) {
    cv::addWeighted(earlier, 1 - position, later, position, 0, out);
}

}  // namespace

OpenCVFrameInterpolator::OpenCVFrameInterpolator(FrameSmoothing smoothing, int preset,
                                                 int finestLevel)
    : smoothing_(smoothing), preset_(preset), finestLevel_(finestLevel) {
#if VANTRO_BANDS_ON_OWN_THREADS
    // Under ThreadSanitizer OpenCV runs its bands on the calling thread: its TBB pool is not
    // instrumented, so the sanitizer would see only one side of every hand-over to it.
    static const bool sequential = [] {
        cv::setNumThreads(0);
        return true;
    }();
    (void)sequential;
#endif
}

template <class Grey>
const MotionPair& OpenCVFrameInterpolator::pairFor(const std::shared_ptr<const void>& earlier,
                                                   const std::shared_ptr<const void>& later,
                                                   Grey&& grey) {
    if (!pair_ || earlier != earlierKey_ || later != laterKey_) {
        // A frame that ends one pair starts the next: its grey picture could be kept, but the
        // estimate dominates the cost by far.
        auto [a, b] = grey();
        pair_ = std::make_unique<MotionPair>(a, b, preset_, finestLevel_);
        earlierKey_ = earlier;
        laterKey_ = later;
    }
    return *pair_;
}

std::shared_ptr<const PixelBuffer> OpenCVFrameInterpolator::between(
    const std::shared_ptr<const PixelBuffer>& earlier,
    const std::shared_ptr<const PixelBuffer>& later, double position) {
    if (const auto* asIs = shownAsIs(earlier, later, position))
        return *asIs;
    const auto& nearer = position < 0.5 ? earlier : later;
    cv::Mat view;
    if (smoothing_ == FrameSmoothing::blend) {
        auto out = pixelsLike(*earlier, &view);
        crossFade(viewOf(*earlier), viewOf(*later), position, view);
        return out;
    }
    const MotionPair& pair = pairFor(earlier, later, [&] {
        return std::pair{greyOf(*earlier), greyOf(*later)};
    });
    if (pair.untrusted())
        return nearer;
    auto out = pixelsLike(*earlier, &view);
    pair.at(position, instant_);
    warpPlane(viewOf(*earlier), viewOf(*later), instant_, view);
    return out;
}

std::shared_ptr<const PlanarPicture> OpenCVFrameInterpolator::between(
    const std::shared_ptr<const PlanarPicture>& earlier,
    const std::shared_ptr<const PlanarPicture>& later, double position) {
    if (const auto* asIs = shownAsIs(earlier, later, position))
        return *asIs;
    const auto& nearer = position < 0.5 ? earlier : later;
    cv::Mat views[3];
    if (smoothing_ == FrameSmoothing::blend) {
        auto out = planarLike(*earlier, views);
        for (int i = 0; i < 3; ++i)
            crossFade(viewOf(*earlier, i), viewOf(*later, i), position, views[i]);
        return out;
    }
    const MotionPair& pair = pairFor(earlier, later, [&] {
        return std::pair{greyOf(*earlier), greyOf(*later)};
    });
    if (pair.untrusted())
        return nearer;
    auto out = planarLike(*earlier, views);
    pair.at(position, instant_);
    for (int i = 0; i < 3; ++i)
        warpPlane(viewOf(*earlier, i), viewOf(*later, i), instant_, views[i]);
    return out;
}

}  // namespace cv_

std::unique_ptr<FrameInterpolator> FrameInterpolator::makeLoaded(FrameSmoothing smoothing) {
    if (smoothing == FrameSmoothing::off)
        return nullptr;
    // The fastest preset: refined to the finest useful level it measures as well as the slower
    // ones on moving detail, in two thirds of their time.
    return std::make_unique<cv_::OpenCVFrameInterpolator>(smoothing,
                                                          cv::DISOpticalFlow::PRESET_ULTRAFAST);
}

}  // namespace vantro
