// The vectorised pixel kernels against the plain per-pixel formulas they stand for, on random
// premultiplied pixels and at every length up to a few registers (so the scalar tails run too).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Imaging/BlendKernels.h"
#include "Imaging/PlanarConversion.h"
#include "Imaging/VignetteKernel.h"

namespace vantro {
namespace {

using imaging::BlendKind;

// Premultiplied pixels: opaque, transparent and partly covered ones mixed.
std::vector<float> randomPixels(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> p(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const int pick = static_cast<int>(rng() % 4);
        const float a = pick == 0 ? 1.0f : pick == 1 ? 0.0f : unit(rng);
        for (int c = 0; c < 3; ++c)
            p[4 * i + c] = unit(rng) * a;
        p[4 * i + 3] = a;
    }
    return p;
}

// One pixel of the compositing model, written out channel by channel.
void referenceBlend(BlendKind kind, const float* s, float* b) {
    const float as = s[3], ab = b[3];
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float cs = s[c], cb = b[c];
        switch (kind) {
            case BlendKind::Screen:
                out[c] = cs + cb - cs * cb;
                break;
            case BlendKind::Multiply:
                out[c] = cs * (1 - ab) + cb * (1 - as) + cs * cb;
                break;
            case BlendKind::Lighten:
                out[c] = std::max(cs * ab, cb * as) + cs * (1 - ab) + cb * (1 - as);
                break;
            case BlendKind::Darken:
                out[c] = std::min(cs * ab, cb * as) + cs * (1 - ab) + cb * (1 - as);
                break;
            case BlendKind::SourceAtop:
                out[c] = cs * ab + cb * (1 - as);
                break;
            case BlendKind::Minimum:
                out[c] = std::min(cs, cb);
                break;
            case BlendKind::Maximum:
                out[c] = std::max(cs, cb);
                break;
        }
    }
    if (kind == BlendKind::Multiply || kind == BlendKind::Lighten || kind == BlendKind::Darken)
        out[3] = as + ab - as * ab;
    if (kind == BlendKind::SourceAtop)
        out[3] = ab;
    std::copy(out, out + 4, b);
}

TEST(PixelKernelTest, EveryBlendGivesItsFormulaAtEveryLength) {
    const BlendKind kinds[] = {BlendKind::Screen, BlendKind::Multiply,   BlendKind::Lighten,
                               BlendKind::Darken, BlendKind::SourceAtop, BlendKind::Minimum,
                               BlendKind::Maximum};
    for (BlendKind kind : kinds) {
        for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 31, 256}) {
            const std::vector<float> fg = randomPixels(count, 11u + count);
            std::vector<float> bg = randomPixels(count, 97u * count);
            std::vector<float> expected = bg;
            for (int i = 0; i < count; ++i)
                referenceBlend(kind, fg.data() + 4 * i, expected.data() + 4 * i);
            imaging::blendPixels(kind, fg.data(), bg.data(), count);
            for (size_t i = 0; i < bg.size(); ++i)
                ASSERT_NEAR(bg[i], expected[i], 1e-6)
                    << "kind " << static_cast<int>(kind) << ", " << count << " pixels, value " << i;
        }
    }
}

TEST(PixelKernelTest, MonochromeIsTheLumaOfEveryPixelAndKeepsAlpha) {
    for (int count : {1, 3, 4, 6, 8, 13, 256}) {
        std::vector<float> p = randomPixels(count, 5u + count);
        const std::vector<float> before = p;
        imaging::monoPixels(p.data(), count);
        for (int i = 0; i < count; ++i) {
            const float* q = before.data() + 4 * i;
            const float y = 0.299f * q[0] + 0.587f * q[1] + 0.114f * q[2];
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(p[4 * i + c], y, 1e-6) << count << " pixels, pixel " << i;
            ASSERT_EQ(p[4 * i + 3], q[3]);
        }
    }
}

TEST(PixelKernelTest, VignetteDarkensByItsFormulaAndNeverPassesAlpha) {
    struct Case {
        const char* name;
        double power, intensity, a, b, c, d;
        int first, count;
    };
    // The old film's whole power, a fractional one, a rotated mapping, chunks at odd offsets.
    const Case cases[] = {
        {"whole", 3, 1.3, 1, 0, 0, 1, 0, 256},
        {"whole, odd tail", 3, 1.0, 0.92, 0, 0, 0.92, 37, 301},
        {"fractional", 2.5, 1.4, 1, 0, 0, 1, 5, 70},
        {"rotated", 2, 2.0, 0.6, 0.8, -0.8, 0.6, 11, 9},
        {"clamped to black", 1, 8.0, 1, 0, 0, 1, 1000, 3},
    };
    for (const Case& k : cases) {
        imaging::VignetteRow row;
        row.a = k.a;
        row.b = k.b;
        row.c = k.c;
        row.d = k.d;
        row.tx = 3;
        row.ty = -2;
        row.centerX = 640;
        row.centerY = 360;
        row.falloff = 1 / (734.3 * 734.3);
        row.intensity = k.intensity;
        row.power = k.power;
        row.py = 100.5;
        std::vector<float> p = randomPixels(k.count, 3u + k.count);
        const std::vector<float> before = p;
        imaging::vignettePixels(row, k.first, k.count, p.data());
        for (int i = 0; i < k.count; ++i) {
            const double px = k.first + i + 0.5;
            const double du = k.a * px + k.c * row.py + row.tx - row.centerX;
            const double dv = k.b * px + k.d * row.py + row.ty - row.centerY;
            const double n2 = row.falloff * (du * du + dv * dv);
            const double m = std::max(0.0, 1 - k.intensity * std::pow(n2, k.power));
            const float* q = before.data() + 4 * i;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(p[4 * i + c], std::min(q[c] * m, double{q[3]}), 1e-6)
                    << k.name << ", pixel " << i;
            ASSERT_EQ(p[4 * i + 3], q[3]) << k.name;
        }
    }
}

TEST(PixelKernelTest, DecodedPicturesTurnIntoTheirColoursWithinALevelAtEveryWidth) {
    struct Case {
        YuvMatrix matrix;
        bool fullRange;
        double kr, kb;
    };
    const Case cases[] = {{YuvMatrix::bt709, false, 0.2126, 0.0722},
                          {YuvMatrix::bt601, true, 0.299, 0.114}};
    for (const Case& k : cases) {
        for (int width : {1, 2, 7, 8, 15, 16, 17, 31, 33, 64}) {
            const int height = 3, cw = (width + 1) / 2, ch = (height + 1) / 2;
            std::mt19937 rng(static_cast<unsigned>(width));
            // Values across the whole byte range, so the clamps are met too.
            std::vector<uint8_t> y(static_cast<size_t>(width) * height), u(cw * ch), v(cw * ch);
            for (auto* plane : {&y, &u, &v})
                for (uint8_t& b : *plane)
                    b = static_cast<uint8_t>(rng());
            PlanarPicture picture;
            picture.width = width;
            picture.height = height;
            picture.planes[0] = y.data();
            picture.planes[1] = u.data();
            picture.planes[2] = v.data();
            picture.strides[0] = width;
            picture.strides[1] = picture.strides[2] = cw;
            picture.matrix = k.matrix;
            picture.fullRange = k.fullRange;
            auto rgba = imaging::planarToRGBA(picture);
            ASSERT_EQ(rgba->width, width);
            const double kg = 1 - k.kr - k.kb;
            const double luma = k.fullRange ? 1 : 255.0 / 219,
                         chroma = k.fullRange ? 1 : 255.0 / 224;
            for (int row = 0; row < height; ++row) {
                for (int x = 0; x < width; ++x) {
                    const double l = luma * (y[row * width + x] - (k.fullRange ? 0 : 16));
                    const double cb = chroma * (u[(row / 2) * cw + x / 2] - 128);
                    const double cr = chroma * (v[(row / 2) * cw + x / 2] - 128);
                    const double expected[3] = {
                        l + 2 * (1 - k.kr) * cr,
                        l - 2 * k.kb * (1 - k.kb) / kg * cb - 2 * k.kr * (1 - k.kr) / kg * cr,
                        l + 2 * (1 - k.kb) * cb};
                    const uint8_t* got = rgba->row(row) + 4 * x;
                    for (int c = 0; c < 3; ++c)
                        ASSERT_LE(std::abs(got[c] - std::clamp(expected[c], 0.0, 255.0)), 1.0)
                            << "width " << width << ", pixel " << x << ", row " << row;
                    ASSERT_EQ(got[3], 255);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantro
