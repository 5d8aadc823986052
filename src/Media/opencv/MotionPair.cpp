#include "Media/opencv/MotionPair.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace vantro::cv_ {
namespace {

// Forward and backward flow agree when the way there and back ends this close to the start
// (pixels), plus a share of the motion: fast motion is measured less exactly.
constexpr float kAgreePixels = 1.0f;
constexpr float kAgreeShare = 0.05f;
// A pixel whose best match still differs by this much (of 255) was matched nowhere.
constexpr int kMatchedDifference = 40;
// When more than this share of the pixels is unmatched, the pair is a cut, or beyond measuring.
constexpr double kUntrustedShare = 0.6;

// A measurement that is finite and no longer than the picture: a flat or black picture gives the
// estimator nothing to hold on to, and what it returns there must not send pixels far away.
void tame(cv::Mat& flow) {
    cv::patchNaNs(flow, 0);
    const float limit = static_cast<float>(std::max(flow.cols, flow.rows));
    cv::min(flow, limit, flow);
    cv::max(flow, -limit, flow);
}

// Bilinear samples of a float field of one or two channels, clamped to its edges; `inside` says
// whether the point lies on the picture at all. The field's layout is read once, not per sample.
template <int Channels>
class Sampler {
  public:
    explicit Sampler(const cv::Mat& field)
        : data_(field.ptr<float>(0)),
          step_(field.step1()),
          lastX_(field.cols - 1),
          lastY_(field.rows - 1),
          maxX_(static_cast<float>(field.cols - 1)),
          maxY_(static_cast<float>(field.rows - 1)) {}

    [[gnu::always_inline]] bool inside(float x, float y) const {
        return x >= 0 && y >= 0 && x <= maxX_ && y <= maxY_;
    }

    [[gnu::always_inline]] void at(float x, float y, float* out) const {
        x = std::clamp(x, 0.0f, maxX_);
        y = std::clamp(y, 0.0f, maxY_);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int dx = x0 < lastX_ ? Channels : 0;
        const size_t dy = y0 < lastY_ ? step_ : 0;
        const float fx = x - x0, fy = y - y0;
        const float* p =
            data_ + static_cast<size_t>(y0) * step_ + static_cast<size_t>(x0) * Channels;
        for (int c = 0; c < Channels; ++c) {
            const float top = p[c] + fx * (p[c + dx] - p[c]);
            const float bottom = p[c + dy] + fx * (p[c + dy + dx] - p[c + dy]);
            out[c] = top + fy * (bottom - top);
        }
    }

    [[gnu::always_inline]] float at(float x, float y) const {
        float v;
        at(x, y, &v);
        return v;
    }

  private:
    const float* data_;
    size_t step_;
    int lastX_, lastY_;
    float maxX_, maxY_;
};

// How far each pixel of `from` is seen again in `to` along `there` (1 where the flow back
// returns to it, 0 where it is covered there or leaves the picture); counts the pixels that found
// no match at all (seen nowhere, or a large grey difference at the match).
cv::Mat seenAgain(const cv::Mat& there, const cv::Mat& back, const cv::Mat& from, const cv::Mat& to,
                  int* unmatched) {
    cv::Mat seen(there.size(), CV_32FC1);
    std::atomic<int> count{0};
    const Sampler<2> backAt(back);
    const Sampler<1> toAt(to);
    cv::parallel_for_(cv::Range(0, there.rows), [&](const cv::Range& rows) {
        int local = 0;
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* go = there.ptr<cv::Vec2f>(y);
            const uint8_t* a = from.ptr<uint8_t>(y);
            float* out = seen.ptr<float>(y);
            for (int x = 0; x < there.cols; ++x) {
                const float gx = go[x][0], gy = go[x][1];
                const float tx = x + gx, ty = y + gy;
                float ret[2];
                backAt.at(tx, ty, ret);
                const float ex = gx + ret[0], ey = gy + ret[1];
                const float miss = std::sqrt(ex * ex + ey * ey);
                const float tolerance = kAgreePixels + kAgreeShare * std::sqrt(gx * gx + gy * gy);
                const float s =
                    backAt.inside(tx, ty) ? std::clamp(2.0f - miss / tolerance, 0.0f, 1.0f) : 0.0f;
                out[x] = s;
                const float b = toAt.at(tx, ty);
                if (s < 0.5f || std::abs(a[x] - b) > kMatchedDifference)
                    ++local;
            }
        }
        count += local;
    });
    *unmatched = count;
    return seen;
}

// In a working picture this small, a small object moving fast covers only a few pixels of the
// estimate's coarsest level: patches searched every third pixel instead of every fourth find it
// (a 36 px square moving 12 px a frame over a moving background at 160 × 90: 24.7 dB, worse than
// repetition's 25.2, became 27.8), for a third more of an estimate that costs little here.
constexpr int kSmallPictureWidth = 320;
constexpr int kSmallPicturePatchStride = 3;

// The estimate's finest level (each one halves the size): the motion is refined down to the
// working picture itself only where it is at most 320 pixels wide. Above that (a preview's 390,
// 1080p's 640) the last level measured 0.1–0.25 dB and cost a third of the estimate's time.
int finestScaleFor(int width) {
    return width <= kSmallPictureWidth ? 0 : width <= 1280 ? 1 : 2;
}

}  // namespace

MotionPair::MotionPair(const cv::Mat& earlier, const cv::Mat& later, int preset, int finestLevel) {
    const int finest = finestLevel >= 0 ? finestLevel : finestScaleFor(earlier.cols);
    // Both ways at once: each estimate runs mostly on one thread.
    cv::Mat flows[2];
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& which) {
        for (int i = which.start; i < which.end; ++i) {
            auto flow = cv::DISOpticalFlow::create(preset);
            flow->setFinestScale(std::min(flow->getFinestScale(), finest));
            if (earlier.cols <= kSmallPictureWidth)
                flow->setPatchStride(std::min(flow->getPatchStride(), kSmallPicturePatchStride));
            flow->calc(i == 0 ? earlier : later, i == 0 ? later : earlier, flows[i]);
            tame(flows[i]);
        }
    });
    forward_ = flows[0];
    backward_ = flows[1];
    cv::Mat earlierFloat, laterFloat;
    earlier.convertTo(earlierFloat, CV_32F);
    later.convertTo(laterFloat, CV_32F);
    int unmatchedEarlier = 0, unmatchedLater = 0;
    earlierSeen_ = seenAgain(forward_, backward_, earlier, laterFloat, &unmatchedEarlier);
    laterSeen_ = seenAgain(backward_, forward_, later, earlierFloat, &unmatchedLater);
    const double pixels = std::max(1.0, static_cast<double>(earlier.total()));
    untrusted_ = std::min(unmatchedEarlier, unmatchedLater) / pixels > kUntrustedShare;
}

void MotionPair::at(double position, Instant& instant) const {
    const float t = static_cast<float>(std::clamp(position, 0.0, 1.0));
    instant.towardEarlier.create(size(), CV_32FC2);
    instant.towardLater.create(size(), CV_32FC2);
    instant.laterWeight.create(size(), CV_32FC1);
    // Motion taken as straight and even through the output pixel, from both flows (each measured
    // from its own frame's pixels).
    const float ef = -(1 - t) * t, eb = t * t;
    const float lf = (1 - t) * (1 - t), lb = -t * (1 - t);
    // Where neither frame's pixel can be trusted, the nearer frame's.
    const float nearEarlier = t < 0.5f ? 1e-4f : 0.0f;
    const float nearLater = t < 0.5f ? 0.0f : 1e-4f;
    const Sampler<1> earlierSeenAt(earlierSeen_), laterSeenAt(laterSeen_);
    cv::parallel_for_(cv::Range(0, size().height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* f = forward_.ptr<cv::Vec2f>(y);
            const auto* b = backward_.ptr<cv::Vec2f>(y);
            auto* toEarlier = instant.towardEarlier.ptr<cv::Vec2f>(y);
            auto* toLater = instant.towardLater.ptr<cv::Vec2f>(y);
            float* weight = instant.laterWeight.ptr<float>(y);
            for (int x = 0; x < size().width; ++x) {
                const float e[2] = {f[x][0] * ef + b[x][0] * eb, f[x][1] * ef + b[x][1] * eb};
                const float l[2] = {f[x][0] * lf + b[x][0] * lb, f[x][1] * lf + b[x][1] * lb};
                toEarlier[x] = {e[0], e[1]};
                toLater[x] = {l[0], l[1]};
                // The later frame's pixel is only right where the earlier frame's is seen in it,
                // and the other way round: a pixel being covered comes from the earlier frame, one
                // being uncovered from the later.
                const bool inEarlier = earlierSeenAt.inside(x + e[0], y + e[1]);
                const bool inLater = laterSeenAt.inside(x + l[0], y + l[1]);
                const float earlierSeen = earlierSeenAt.at(x + e[0], y + e[1]);
                const float laterSeen = laterSeenAt.at(x + l[0], y + l[1]);
                const float we = inEarlier ? (1 - t) * laterSeen + nearEarlier : 0.0f;
                const float wl = inLater ? t * earlierSeen + nearLater : 0.0f;
                weight[x] = we + wl > 0 ? wl / (we + wl) : (t < 0.5f ? 0.0f : 1.0f);
            }
        }
    });
}

}  // namespace vantro::cv_
