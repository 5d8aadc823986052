#include "Media/ffmpeg/FFmpegOrientation.h"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantro::ff {
namespace {

// Fixed-point matrix entries of exactly 0 or ±1 can arrive a hair off; snap them.
double snapped(double v) {
    double r = std::round(v);
    return std::fabs(v - r) < 1e-4 ? r : v;
}

const int32_t* displayMatrixOf(const AVStream* st) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData* sd = av_packet_side_data_get(
        st->codecpar->coded_side_data, st->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (!sd || sd->size < 9 * sizeof(int32_t))
        return nullptr;
    return reinterpret_cast<const int32_t*>(sd->data);
#else
    size_t size = 0;
    const uint8_t* data =
        av_stream_get_side_data(const_cast<AVStream*>(st), AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return nullptr;
    return reinterpret_cast<const int32_t*>(data);
#endif
}

}  // namespace

AffineTransform anchoredAtOrigin(AffineTransform t, Size codedSize) {
    // The corners' smallest coordinates under the linear part; moving them to zero puts the
    // turned picture at the origin, as a phone's portrait matrix (tx = height) does.
    double w = codedSize.width, h = codedSize.height;
    double xs[4] = {0, t.a * w, t.c * h, t.a * w + t.c * h};
    double ys[4] = {0, t.b * w, t.d * h, t.b * w + t.d * h};
    double minX = xs[0], minY = ys[0];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, xs[i]);
        minY = std::min(minY, ys[i]);
    }
    t.tx = minX == 0 ? 0 : -minX;
    t.ty = minY == 0 ? 0 : -minY;
    return t;
}

AffineTransform clockwiseRotation(int clockwiseDegrees, Size codedSize) {
    int q = ((clockwiseDegrees / 90) % 4 + 4) % 4;
    static constexpr AffineTransform kQuarterTurns[4] = {
        {1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, -1, 1, 0, 0, 0}};
    return anchoredAtOrigin(kQuarterTurns[q], codedSize);
}

AffineTransform preferredTransformOf(const AVStream* st) {
    Size coded{static_cast<double>(st->codecpar->width), static_cast<double>(st->codecpar->height)};
    if (const int32_t* m = displayMatrixOf(st)) {
        // Row-major 3×3, a b u / c d v / x y w; a…d in 16.16 fixed point.
        AffineTransform t{snapped(m[0] / 65536.0),
                          snapped(m[1] / 65536.0),
                          snapped(m[3] / 65536.0),
                          snapped(m[4] / 65536.0),
                          0,
                          0};
        if (t.isFinite() && std::fabs(t.determinant()) > 1e-9)
            return anchoredAtOrigin(t, coded);
        return {};
    }
    if (const AVDictionaryEntry* rotate = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
        char* end = nullptr;
        double degrees = std::strtod(rotate->value, &end);
        if (end != rotate->value && std::isfinite(degrees)) {
            long rounded = std::lround(degrees);
            if (std::fabs(degrees - rounded) < 1e-6 && rounded % 90 == 0)
                return clockwiseRotation(static_cast<int>(rounded % 360), coded);
            // Any other angle: a plain rotation about the origin, then moved into view.
            return anchoredAtOrigin(AffineTransform::rotation(degrees * M_PI / 180.0), coded);
        }
    }
    return {};
}

}  // namespace vantro::ff
