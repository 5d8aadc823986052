#include "Media/ffmpeg/OrientedPixels.h"

#include <cstring>

namespace vantro::ff {
namespace {

bool isUnitOrZero(double v) {
    return v == 0 || v == 1 || v == -1;
}

}  // namespace

bool isAxisAligned(const AffineTransform& t) {
    if (!isUnitOrZero(t.a) || !isUnitOrZero(t.b) || !isUnitOrZero(t.c) || !isUnitOrZero(t.d))
        return false;
    bool straight = t.a != 0 && t.d != 0 && t.b == 0 && t.c == 0;
    bool turned = t.b != 0 && t.c != 0 && t.a == 0 && t.d == 0;
    return straight || turned;
}

std::shared_ptr<PixelBuffer> orientedPixels(const PixelBuffer& coded, const AffineTransform& t) {
    if (!isAxisAligned(t) || coded.width <= 0 || coded.height <= 0)
        return nullptr;
    const int w = coded.width, h = coded.height;
    const bool turned = t.b != 0;
    auto out = PixelBuffer::make(turned ? h : w, turned ? w : h);
    // Pixel (x, y) of the source has its centre at (x + ½, y + ½); its image under the linear part
    // lands in the output pixel whose centre it is, once the result is moved to the origin.
    const int ox = (t.a < 0 ? w : 0) + (t.c < 0 ? h : 0);
    const int oy = (t.b < 0 ? w : 0) + (t.d < 0 ? h : 0);
    const int ax = static_cast<int>(t.a), cx = static_cast<int>(t.c);
    const int by = static_cast<int>(t.b), dy = static_cast<int>(t.d);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = coded.row(y);
        for (int x = 0; x < w; ++x) {
            // Twice the centre, mapped, then halved back: integer arithmetic throughout.
            int X2 = ax * (2 * x + 1) + cx * (2 * y + 1) + 2 * ox;
            int Y2 = by * (2 * x + 1) + dy * (2 * y + 1) + 2 * oy;
            uint8_t* dst = out->row(Y2 / 2) + static_cast<size_t>(X2 / 2) * 4;
            std::memcpy(dst, src + static_cast<size_t>(x) * 4, 4);
        }
    }
    return out;
}

}  // namespace vantro::ff
