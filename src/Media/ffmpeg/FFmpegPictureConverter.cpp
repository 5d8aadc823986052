#include "Media/ffmpeg/FFmpegPictureConverter.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vantro::ff {
namespace {

int swsColorspaceOf(const AVFrame* f) {
    switch (f->colorspace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        default:
            // Untagged: HD pictures are BT.709 by convention, smaller ones BT.601.
            return f->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRangeFormat(AVPixelFormat f) {
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P ||
           f == AV_PIX_FMT_YUVJ440P || f == AV_PIX_FMT_YUVJ411P;
}

}  // namespace

void fitWithin(int width, int height, double maxWidth, double maxHeight, int* outWidth,
               int* outHeight) {
    double scale = 1;
    if (maxWidth > 0 && width > 0)
        scale = std::min(scale, maxWidth / width);
    if (maxHeight > 0 && height > 0)
        scale = std::min(scale, maxHeight / height);
    // A box of the picture's own proportions, rounded, is filled: a picture a pixel short would
    // be resampled again to fill it.
    auto side = [scale](int length, double maximum) {
        const double scaled = length * scale;
        if (scale < 1 && maximum > 0 && maximum == std::floor(maximum) && scaled < maximum &&
            maximum - scaled < 1)
            return static_cast<int>(maximum);
        return std::max(1, static_cast<int>(std::lround(scaled)));
    };
    *outWidth = side(width, maxWidth);
    *outHeight = side(height, maxHeight);
}

MediaResult<std::shared_ptr<PixelBuffer>> PictureConverter::convert(const AVFrame* frame, int width,
                                                                    int height) {
    const MediaError refused("cannot convert the picture format");
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return refused;
    if (width <= 0 || height <= 0) {
        width = frame->width;
        height = frame->height;
    }
    auto format = static_cast<AVPixelFormat>(frame->format);
    bool shrinking = width < frame->width || height < frame->height;
    // Area averaging keeps small previews free of aliasing. Accurate rounding is left out either
    // way: it takes the SIMD paths away and doubles a shrunk frame's time (1.1 against 0.6 ms,
    // 1080p into 390 × 219) and makes a full-size one eight times as slow (7 against 0.9 ms), for
    // a level here and there.
    int flags = shrinking ? SWS_AREA : SWS_BILINEAR;
    sws_.reset(sws_getCachedContext(sws_.release(), frame->width, frame->height, format, width,
                                    height, AV_PIX_FMT_RGBA, flags, nullptr, nullptr, nullptr));
    if (!sws_)
        return refused;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        int srcRange = frame->color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(format);
        sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(swsColorspaceOf(frame)), srcRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    // swscale's SIMD output writes whole vectors: on a row whose width is not a multiple of its
    // step it runs up to a vector past the row, and past the buffer on the last row. The slack is
    // allocated with the buffer and given back (without moving it) once the picture is written.
    constexpr size_t kVectorSlack = 64;
    const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
    auto out = std::make_shared<PixelBuffer>();
    out->width = width;
    out->height = height;
    out->stride = width * 4;
    out->data.resize(bytes + kVectorSlack);
    uint8_t* dst[4] = {out->data.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {out->stride, 0, 0, 0};
    int rows =
        sws_scale(sws_.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    out->data.resize(bytes);
    if (rows != height)
        return refused;
    // Without an alpha plane every converted pixel is opaque.
    out->opaque = !desc || !(desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    return out;
}

}  // namespace vantro::ff
