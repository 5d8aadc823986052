#include "Media/opencv/MotionWarp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace vantro::cv_ {
namespace {

constexpr int kBandRows = 32;

// Where a plane coordinate falls on the working grid: the two neighbours and the share of the
// second.
struct Tap {
    int first, second;
    float share;
};

std::vector<Tap> tapsFor(int planeLength, int workLength) {
    std::vector<Tap> taps(static_cast<size_t>(planeLength));
    const double step = static_cast<double>(workLength) / planeLength;
    for (int i = 0; i < planeLength; ++i) {
        double at = std::clamp((i + 0.5) * step - 0.5, 0.0, workLength - 1.0);
        int first = static_cast<int>(at);
        int second = std::min(first + 1, workLength - 1);
        taps[static_cast<size_t>(i)] = {first, second, static_cast<float>(at - first)};
    }
    return taps;
}

// The five fields of an instant (offsets toward each frame, x and y, and the later frame's
// weight) along one working row, brought to the plane's width.
void widenRow(const MotionPair::Instant& instant, int row, const std::vector<Tap>& columns,
              float* out, int width) {
    const auto* e = instant.towardEarlier.ptr<cv::Vec2f>(row);
    const auto* l = instant.towardLater.ptr<cv::Vec2f>(row);
    const float* w = instant.laterWeight.ptr<float>(row);
    for (int x = 0; x < width; ++x) {
        const Tap& t = columns[static_cast<size_t>(x)];
        const float s = t.share;
        out[x] = e[t.first][0] + s * (e[t.second][0] - e[t.first][0]);
        out[width + x] = e[t.first][1] + s * (e[t.second][1] - e[t.first][1]);
        out[2 * width + x] = l[t.first][0] + s * (l[t.second][0] - l[t.first][0]);
        out[3 * width + x] = l[t.first][1] + s * (l[t.second][1] - l[t.first][1]);
        out[4 * width + x] = w[t.first] + s * (w[t.second] - w[t.first]);
    }
}

// Mixes one band: out = earlier + weight × (later − earlier), weight in 1/256.
template <int Channels>
void mixRows(const cv::Mat& earlier, const cv::Mat& later, const cv::Mat& weight, cv::Mat& out) {
    for (int y = 0; y < out.rows; ++y) {
        const uint8_t* __restrict a = earlier.ptr<uint8_t>(y);
        const uint8_t* __restrict b = later.ptr<uint8_t>(y);
        const uint16_t* __restrict w = weight.ptr<uint16_t>(y);
        uint8_t* __restrict o = out.ptr<uint8_t>(y);
        for (int x = 0; x < out.cols; ++x) {
            const int k = w[x];
            for (int c = 0; c < Channels; ++c) {
                const int i = x * Channels + c;
                o[i] = static_cast<uint8_t>((a[i] * (256 - k) + b[i] * k + 128) >> 8);
            }
        }
    }
}

void mixBand(const cv::Mat& earlier, const cv::Mat& later, const cv::Mat& weight, cv::Mat out) {
    switch (out.channels()) {
        case 1:
            return mixRows<1>(earlier, later, weight, out);
        case 2:
            return mixRows<2>(earlier, later, weight, out);
        case 3:
            return mixRows<3>(earlier, later, weight, out);
        default:
            return mixRows<4>(earlier, later, weight, out);
    }
}

}  // namespace

void warpPlane(const cv::Mat& earlier, const cv::Mat& later, const MotionPair::Instant& instant,
               cv::Mat& out) {
    out.create(earlier.size(), earlier.type());
    const cv::Size work = instant.laterWeight.size();
    const std::vector<Tap> columns = tapsFor(earlier.cols, work.width);
    const std::vector<Tap> rows = tapsFor(earlier.rows, work.height);
    const float sx = static_cast<float>(earlier.cols) / work.width;
    const float sy = static_cast<float>(earlier.rows) / work.height;
    const int bands = (earlier.rows + kBandRows - 1) / kBandRows;
    const int width = earlier.cols;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        cv::Mat earlierMap, laterMap, weight, earlierBand, laterBand;
        std::vector<float> widened;
        for (int band = range.start; band < range.end; ++band) {
            const int y0 = band * kBandRows;
            const int y1 = std::min(earlier.rows, y0 + kBandRows);
            earlierMap.create(y1 - y0, width, CV_32FC2);
            laterMap.create(y1 - y0, width, CV_32FC2);
            weight.create(y1 - y0, width, CV_16UC1);
            // The working rows this band falls between, each widened once.
            const int first = rows[static_cast<size_t>(y0)].first;
            const int last = rows[static_cast<size_t>(y1 - 1)].second;
            const size_t stride = 5 * static_cast<size_t>(width);
            widened.resize(stride * static_cast<size_t>(last - first + 1));
            for (int r = first; r <= last; ++r)
                widenRow(instant, r, columns, widened.data() + stride * (r - first), width);
            for (int y = y0; y < y1; ++y) {
                const Tap& ty = rows[static_cast<size_t>(y)];
                const float* __restrict a = widened.data() + stride * (ty.first - first);
                const float* __restrict b = widened.data() + stride * (ty.second - first);
                const float s = ty.share;
                float* __restrict em = earlierMap.ptr<float>(y - y0);
                float* __restrict lm = laterMap.ptr<float>(y - y0);
                uint16_t* __restrict w = weight.ptr<uint16_t>(y - y0);
                const float fy = static_cast<float>(y);
                for (int x = 0; x < width; ++x) {
                    const float fx = static_cast<float>(x);
                    em[2 * x] = fx + sx * (a[x] + s * (b[x] - a[x]));
                    em[2 * x + 1] = fy + sy * (a[width + x] + s * (b[width + x] - a[width + x]));
                    lm[2 * x] =
                        fx + sx * (a[2 * width + x] + s * (b[2 * width + x] - a[2 * width + x]));
                    lm[2 * x + 1] =
                        fy + sy * (a[3 * width + x] + s * (b[3 * width + x] - a[3 * width + x]));
                    const float k = a[4 * width + x] + s * (b[4 * width + x] - a[4 * width + x]);
                    w[x] = static_cast<uint16_t>(k * 256.0f + 0.5f);
                }
            }
            cv::remap(earlier, earlierBand, earlierMap, cv::noArray(), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
            cv::remap(later, laterBand, laterMap, cv::noArray(), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
            mixBand(earlierBand, laterBand, weight, out.rowRange(y0, y1));
        }
    });
}

}  // namespace vantro::cv_
