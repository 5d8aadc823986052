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

// Bilinear sample of `field` at (x, y), clamped to its edges; `inside` says whether the point
// lies on the picture at all.
template <class T>
[[gnu::always_inline]] inline T sampleAt(const cv::Mat& field, float x, float y,
                                         bool* inside = nullptr) {
    const float maxX = static_cast<float>(field.cols - 1),
                maxY = static_cast<float>(field.rows - 1);
    if (inside)
        *inside = x >= 0 && y >= 0 && x <= maxX && y <= maxY;
    x = std::clamp(x, 0.0f, maxX);
    y = std::clamp(y, 0.0f, maxY);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, field.cols - 1), y1 = std::min(y0 + 1, field.rows - 1);
    const float fx = x - x0, fy = y - y0;
    const T* r0 = field.ptr<T>(y0);
    const T* r1 = field.ptr<T>(y1);
    T top = r0[x0] * (1 - fx) + r0[x1] * fx;
    T bottom = r1[x0] * (1 - fx) + r1[x1] * fx;
    return top * (1 - fy) + bottom * fy;
}

// How far each pixel of `from` is seen again in `to` along `there` (1 where the flow back
// returns to it, 0 where it is covered there or leaves the picture); counts the pixels that found
// no match at all (seen nowhere, or a large grey difference at the match).
cv::Mat seenAgain(const cv::Mat& there, const cv::Mat& back, const cv::Mat& from, const cv::Mat& to,
                  int* unmatched) {
    cv::Mat seen(there.size(), CV_32FC1);
    std::atomic<int> count{0};
    cv::parallel_for_(cv::Range(0, there.rows), [&](const cv::Range& rows) {
        int local = 0;
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* go = there.ptr<cv::Vec2f>(y);
            const uint8_t* a = from.ptr<uint8_t>(y);
            float* out = seen.ptr<float>(y);
            for (int x = 0; x < there.cols; ++x) {
                const float tx = x + go[x][0], ty = y + go[x][1];
                bool inside = false;
                const cv::Vec2f ret = sampleAt<cv::Vec2f>(back, tx, ty, &inside);
                const float ex = go[x][0] + ret[0], ey = go[x][1] + ret[1];
                const float miss = std::sqrt(ex * ex + ey * ey);
                const float tolerance = kAgreePixels + kAgreeShare * std::sqrt(go[x][0] * go[x][0] +
                                                                               go[x][1] * go[x][1]);
                const float s = inside ? std::clamp(2.0f - miss / tolerance, 0.0f, 1.0f) : 0.0f;
                out[x] = s;
                const float b = sampleAt<float>(to, tx, ty);
                if (s < 0.5f || std::abs(a[x] - b) > kMatchedDifference)
                    ++local;
            }
        }
        count += local;
    });
    *unmatched = count;
    return seen;
}

// The estimate's finest level (each one halves the size): the motion is refined down to the
// working picture itself only where it is at most 320 pixels wide. Above that (a preview's 390,
// 1080p's 640) the last level measured 0.1–0.25 dB and cost a third of the estimate's time.
int finestScaleFor(int width) {
    return width <= 320 ? 0 : width <= 1280 ? 1 : 2;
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

MotionPair::Instant MotionPair::at(double position) const {
    const float t = static_cast<float>(std::clamp(position, 0.0, 1.0));
    Instant instant;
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
    cv::parallel_for_(cv::Range(0, size().height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* f = forward_.ptr<cv::Vec2f>(y);
            const auto* b = backward_.ptr<cv::Vec2f>(y);
            auto* toEarlier = instant.towardEarlier.ptr<cv::Vec2f>(y);
            auto* toLater = instant.towardLater.ptr<cv::Vec2f>(y);
            float* weight = instant.laterWeight.ptr<float>(y);
            for (int x = 0; x < size().width; ++x) {
                const cv::Vec2f e = f[x] * ef + b[x] * eb;
                const cv::Vec2f l = f[x] * lf + b[x] * lb;
                toEarlier[x] = e;
                toLater[x] = l;
                // The later frame's pixel is only right where the earlier frame's is seen in it,
                // and the other way round: a pixel being covered comes from the earlier frame, one
                // being uncovered from the later.
                bool inEarlier = false, inLater = false;
                const float earlierSeen =
                    sampleAt<float>(earlierSeen_, x + e[0], y + e[1], &inEarlier);
                const float laterSeen = sampleAt<float>(laterSeen_, x + l[0], y + l[1], &inLater);
                const float we = inEarlier ? (1 - t) * laterSeen + nearEarlier : 0.0f;
                const float wl = inLater ? t * earlierSeen + nearLater : 0.0f;
                weight[x] = we + wl > 0 ? wl / (we + wl) : (t < 0.5f ? 0.0f : 1.0f);
            }
        }
    });
    return instant;
}

}  // namespace vantro::cv_
