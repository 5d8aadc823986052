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

template <class T>
T sample(const cv::Mat& field, const Tap& tx, const Tap& ty) {
    const T* r0 = field.ptr<T>(ty.first);
    const T* r1 = field.ptr<T>(ty.second);
    T top = r0[tx.first] * (1 - tx.share) + r0[tx.second] * tx.share;
    T bottom = r1[tx.first] * (1 - tx.share) + r1[tx.second] * tx.share;
    return top * (1 - ty.share) + bottom * ty.share;
}

// Mixes one band: out = earlier + weight × (later − earlier), weight in 1/256.
void mixBand(const cv::Mat& earlier, const cv::Mat& later, const cv::Mat& weight, cv::Mat out) {
    const int channels = out.channels();
    for (int y = 0; y < out.rows; ++y) {
        const uint8_t* a = earlier.ptr<uint8_t>(y);
        const uint8_t* b = later.ptr<uint8_t>(y);
        const uint16_t* w = weight.ptr<uint16_t>(y);
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int x = 0; x < out.cols; ++x) {
            const int k = w[x];
            for (int c = 0; c < channels; ++c) {
                const int i = x * channels + c;
                o[i] = static_cast<uint8_t>((a[i] * (256 - k) + b[i] * k + 128) >> 8);
            }
        }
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
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        cv::Mat earlierMap, laterMap, weight, earlierBand, laterBand;
        for (int band = range.start; band < range.end; ++band) {
            const int y0 = band * kBandRows;
            const int y1 = std::min(earlier.rows, y0 + kBandRows);
            earlierMap.create(y1 - y0, earlier.cols, CV_32FC2);
            laterMap.create(y1 - y0, earlier.cols, CV_32FC2);
            weight.create(y1 - y0, earlier.cols, CV_16UC1);
            for (int y = y0; y < y1; ++y) {
                auto* em = earlierMap.ptr<cv::Vec2f>(y - y0);
                auto* lm = laterMap.ptr<cv::Vec2f>(y - y0);
                auto* w = weight.ptr<uint16_t>(y - y0);
                const Tap& ty = rows[static_cast<size_t>(y)];
                for (int x = 0; x < earlier.cols; ++x) {
                    const Tap& tx = columns[static_cast<size_t>(x)];
                    cv::Vec2f e = sample<cv::Vec2f>(instant.towardEarlier, tx, ty);
                    cv::Vec2f l = sample<cv::Vec2f>(instant.towardLater, tx, ty);
                    em[x] = cv::Vec2f(x + e[0] * sx, y + e[1] * sy);
                    lm[x] = cv::Vec2f(x + l[0] * sx, y + l[1] * sy);
                    w[x] = static_cast<uint16_t>(
                        sample<float>(instant.laterWeight, tx, ty) * 256.0f + 0.5f);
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
