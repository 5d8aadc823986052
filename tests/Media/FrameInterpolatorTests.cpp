#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Media/FrameInterpolator.h"

namespace vantro {
namespace {

constexpr int kWidth = 160, kHeight = 90;

using Picture = std::function<double(double x, double y, int channel)>;

// The picture drawn `scale` times as large as kWidth × kHeight.
std::shared_ptr<const PixelBuffer> draw(const Picture& picture, int scale = 1) {
    auto b = PixelBuffer::make(kWidth * scale, kHeight * scale);
    b->opaque = true;
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x)
            for (int c = 0; c < 4; ++c) {
                double v = c == 3 ? 255 : picture(double(x) / scale, double(y) / scale, c);
                b->row(y)[x * 4 + c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
    return b;
}

// A smooth, detailed, non-repeating texture: random values on grids of 9 and 4 pixels, smoothly
// interpolated, different per channel and seed.
double texture(double x, double y, int c, double seed = 0) {
    auto lattice = [&](int i, int j, int layer) {
        // Unsigned, so the hash wraps instead of overflowing.
        uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^
                     static_cast<uint32_t>(c + 3 * layer + static_cast<int>(seed * 7)) * 83492791u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        return static_cast<double>((h ^ (h >> 15)) & 0xff);
    };
    auto layer = [&](double cell, int index) {
        const double u = x / cell + 100, v = y / cell + 100;
        const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
        const double fu = u - i, fv = v - j;
        const double su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
        return (lattice(i, j, index) * (1 - su) + lattice(i + 1, j, index) * su) * (1 - sv) +
               (lattice(i, j + 1, index) * (1 - su) + lattice(i + 1, j + 1, index) * su) * sv;
    };
    return 0.65 * layer(9, 0) + 0.35 * layer(4, 1);
}

// A background moving by `camera` pixels per frame with a square of another texture moving by
// `object` pixels across it, at frame time `t` (0 and 1 are the two source frames).
Picture movingScene(double t, double camera = 4, double object = 10) {
    return [=](double x, double y, int c) {
        const double ox = 40 + object * t, oy = 25;
        if (x >= ox && x < ox + 36 && y >= oy && y < oy + 36)
            return texture(x - ox, y - oy, c, 1.7);
        return texture(x - camera * t, y, c);
    };
}

double psnr(const PixelBuffer& a, const PixelBuffer& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width * 4; ++x)
            if (x % 4 != 3) {
                double d = double(a.row(y)[x]) - b.row(y)[x];
                sum += d * d;
            }
    double mse = sum / (double(a.width) * a.height * 3.0);
    return mse <= 0 ? 99 : 10 * std::log10(255 * 255 / mse);
}

TEST(FrameInterpolator, OffMakesNoInterpolator) {
    EXPECT_EQ(FrameInterpolator::make(FrameSmoothing::off), nullptr);
    EXPECT_EQ(FrameInterpolator::make(FrameSmoothing::motion)->smoothing(), FrameSmoothing::motion);
}

TEST(FrameInterpolator, TheEndsAreTheSourceFramesThemselves) {
    auto a = draw(movingScene(0)), b = draw(movingScene(1));
    for (FrameSmoothing mode : {FrameSmoothing::blend, FrameSmoothing::motion}) {
        auto interpolator = FrameInterpolator::make(mode);
        EXPECT_EQ(interpolator->between(a, b, 0.0), a);
        EXPECT_EQ(interpolator->between(a, b, -0.5), a);
        EXPECT_EQ(interpolator->between(a, b, 1.0), b);
        EXPECT_EQ(interpolator->between(a, nullptr, 0.5), a);
    }
}

TEST(FrameInterpolator, BlendWeighsTheFramesByPosition) {
    auto a = draw([](double, double, int c) { return 40.0 + 10 * c; });
    auto b = draw([](double, double, int c) { return 240.0 - 20 * c; });
    auto interpolator = FrameInterpolator::make(FrameSmoothing::blend);
    for (double position : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        auto mixed = interpolator->between(a, b, position);
        ASSERT_TRUE(mixed);
        for (int c = 0; c < 3; ++c) {
            double expected = (1 - position) * (40 + 10 * c) + position * (240 - 20 * c);
            EXPECT_NEAR(mixed->row(45)[80 * 4 + c], expected, 1.0)
                << "position " << position << " channel " << c;
        }
    }
}

// The same in the decoder's 4:2:0 planes, which export reads.
TEST(FrameInterpolator, BlendWeighsPlanarFramesByPosition) {
    auto planar = [](uint8_t luma, uint8_t chroma) {
        auto storage = std::make_shared<std::vector<uint8_t>>(kWidth * kHeight * 3 / 2);
        auto p = std::make_shared<PlanarPicture>();
        p->width = kWidth;
        p->height = kHeight;
        uint8_t* base = storage->data();
        std::fill(base, base + kWidth * kHeight, luma);
        std::fill(base + kWidth * kHeight, base + storage->size(), chroma);
        p->planes[0] = base;
        p->planes[1] = base + kWidth * kHeight;
        p->planes[2] = p->planes[1] + p->chromaWidth() * p->chromaHeight();
        p->strides[0] = kWidth;
        p->strides[1] = p->strides[2] = p->chromaWidth();
        p->owner = storage;
        return std::shared_ptr<const PlanarPicture>(p);
    };
    auto a = planar(20, 100), b = planar(220, 160);
    auto mixed = FrameInterpolator::make(FrameSmoothing::blend)->between(a, b, 0.25);
    ASSERT_TRUE(mixed);
    EXPECT_NEAR(mixed->row(0, 40)[70], 70, 1.0);
    EXPECT_NEAR(mixed->row(1, 20)[35], 115, 1.0);
    EXPECT_NEAR(mixed->row(2, 20)[35], 115, 1.0);
    EXPECT_EQ(mixed->strides[0], kWidth);
}

// Also on a picture large enough for the motion to be measured at a coarser finest level, and
// with an object moving fast (12 px a frame) over a slower background, where the margins are
// smaller: the object is all but missed by a coarse search, and motion there was worse than
// repetition.
TEST(FrameInterpolator, MotionIsCloserToTheTrueInstantThanRepetitionOrBlend) {
    struct Case {
        double camera, object, position;
        int scale;
        double overRepetition = 6, overBlend = 3;  // dB
    };
    for (Case c :
         {Case{4, 10, 0.5, 1}, Case{-6, 3, 0.3, 1}, Case{2, -6, 0.7, 1}, Case{4, 10, 0.5, 5},
          Case{-6, 3, 0.3, 5}, Case{2, -12, 0.7, 1, 2, 0.5}, Case{0, -12, 0.3, 1, 2, 0.5}}) {
        auto a = draw(movingScene(0, c.camera, c.object), c.scale);
        auto b = draw(movingScene(1, c.camera, c.object), c.scale);
        auto truth = draw(movingScene(c.position, c.camera, c.object), c.scale);
        auto motion = FrameInterpolator::make(FrameSmoothing::motion)->between(a, b, c.position);
        auto blend = FrameInterpolator::make(FrameSmoothing::blend)->between(a, b, c.position);
        const auto& repeated = c.position < 0.5 ? a : b;
        ASSERT_TRUE(motion);
        EXPECT_GT(psnr(*motion, *truth), psnr(*repeated, *truth) + c.overRepetition)
            << "camera " << c.camera << " object " << c.object << " scale " << c.scale;
        EXPECT_GT(psnr(*motion, *truth), psnr(*blend, *truth) + c.overBlend)
            << "camera " << c.camera << " object " << c.object << " scale " << c.scale;
    }
}

// The decoder's 4:2:0 planes of a picture: its first channel as luma, the other two as chroma at
// half the size.
std::shared_ptr<const PlanarPicture> drawPlanar(const Picture& picture) {
    auto p = std::make_shared<PlanarPicture>();
    p->width = kWidth;
    p->height = kHeight;
    const size_t luma = size_t(kWidth) * kHeight;
    const size_t chroma = size_t(p->chromaWidth()) * p->chromaHeight();
    auto storage = std::make_shared<std::vector<uint8_t>>(luma + 2 * chroma);
    p->planes[0] = storage->data();
    p->planes[1] = p->planes[0] + luma;
    p->planes[2] = p->planes[1] + chroma;
    p->strides[0] = kWidth;
    p->strides[1] = p->strides[2] = p->chromaWidth();
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? kWidth : p->chromaWidth();
        const int h = plane == 0 ? kHeight : p->chromaHeight();
        const double scale = double(kWidth) / w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                const_cast<uint8_t*>(p->row(plane, y))[x] = static_cast<uint8_t>(
                    std::lround(std::clamp(picture(x * scale, y * scale, plane), 0.0, 255.0)));
    }
    p->owner = storage;
    return p;
}

double planePsnr(const PlanarPicture& a, const PlanarPicture& b, int plane) {
    const int w = plane == 0 ? a.width : a.chromaWidth();
    const int h = plane == 0 ? a.height : a.chromaHeight();
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = double(a.row(plane, y)[x]) - b.row(plane, y)[x];
            sum += d * d;
        }
    double mse = sum / (double(w) * h);
    return mse <= 0 ? 99 : 10 * std::log10(255 * 255 / mse);
}

// Export reads the decoder's planes: each of them is moved to the instant as the bitmap is, up to
// the picture's edges, and a still background stays where it is.
TEST(FrameInterpolator, MotionMovesEveryPlaneOfPlanarFrames) {
    struct Case {
        double camera, object, position;
    };
    for (Case c : {Case{4, 10, 0.5}, Case{-6, 3, 0.3}, Case{2, -6, 0.7}, Case{0, 8, 0.4}}) {
        auto a = drawPlanar(movingScene(0, c.camera, c.object));
        auto b = drawPlanar(movingScene(1, c.camera, c.object));
        auto truth = drawPlanar(movingScene(c.position, c.camera, c.object));
        auto motion = FrameInterpolator::make(FrameSmoothing::motion)->between(a, b, c.position);
        const auto& repeated = c.position < 0.5 ? a : b;
        ASSERT_TRUE(motion);
        for (int plane = 0; plane < 3; ++plane)
            EXPECT_GT(planePsnr(*motion, *truth, plane), planePsnr(*repeated, *truth, plane) + 6)
                << "camera " << c.camera << " object " << c.object << " plane " << plane;
    }
}

// A grey picture as a bitmap and as planes gives the motion estimate the same grey picture: the
// bitmap's channels (the preview's warp) move as the luma plane (the export's) does, to a level or
// two of rounding, up to the edges.
TEST(FrameInterpolator, BitmapsAndPlanesOfOneGreyPictureMoveAlike) {
    struct Case {
        double camera, object, position;
    };
    for (Case c : {Case{4, 10, 0.5}, Case{-6, 3, 0.3}, Case{2, -6, 0.8}}) {
        auto grey = [&](double t) {
            return [=](double x, double y, int) {
                return movingScene(t, c.camera, c.object)(x, y, 0);
            };
        };
        auto bitmap = FrameInterpolator::make(FrameSmoothing::motion)
                          ->between(draw(grey(0)), draw(grey(1)), c.position);
        auto planes = FrameInterpolator::make(FrameSmoothing::motion)
                          ->between(drawPlanar(grey(0)), drawPlanar(grey(1)), c.position);
        ASSERT_TRUE(bitmap && planes);
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    worst = std::max(
                        worst, std::abs(bitmap->row(y)[x * 4 + channel] - planes->row(0, y)[x]));
        EXPECT_LE(worst, 2) << "camera " << c.camera << " object " << c.object;
    }
}

// Between two unrelated pictures nothing is half one and half the other: each output instant is
// the nearer picture itself.
TEST(FrameInterpolator, ACutShowsTheNearerFrameWithoutGhosting) {
    auto a = draw([](double x, double y, int c) { return texture(x, y, c); });
    auto b = draw([](double x, double y, int c) { return texture(y * 1.7, x * 0.6, 2 - c, 4.0); });
    auto interpolator = FrameInterpolator::make(FrameSmoothing::motion);
    EXPECT_EQ(interpolator->between(a, b, 0.3), a);
    EXPECT_EQ(interpolator->between(a, b, 0.49), a);
    EXPECT_EQ(interpolator->between(a, b, 0.7), b);
}

// Black or flat pictures give the motion estimate nothing to hold on to; what comes out stays a
// flat picture between the two (a fade, or the nearer one for a jump), never pixels sent elsewhere.
TEST(FrameInterpolator, FlatPicturesStayFlat) {
    struct Case {
        double from, to;
    };
    for (Case c : {Case{0, 0}, Case{0, 120}, Case{200, 200}, Case{90, 100}}) {
        auto a = draw([&](double, double, int) { return c.from; });
        auto b = draw([&](double, double, int) { return c.to; });
        auto out = FrameInterpolator::make(FrameSmoothing::motion)->between(a, b, 0.5);
        ASSERT_TRUE(out);
        const int first = out->row(0)[0];
        EXPECT_GE(first, c.from - 1);
        EXPECT_LE(first, c.to + 1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_NEAR(out->row(y)[x * 4], first, 1.0) << x << "," << y << " of " << c.to;
    }
}

TEST(FrameInterpolator, FramesOfDifferentSizesGiveTheNearerOne) {
    auto a = draw(movingScene(0));
    auto b = std::shared_ptr<const PixelBuffer>(PixelBuffer::make(80, 45));
    auto interpolator = FrameInterpolator::make(FrameSmoothing::motion);
    EXPECT_EQ(interpolator->between(a, b, 0.4), a);
    EXPECT_EQ(interpolator->between(a, b, 0.6), b);
}

}  // namespace
}  // namespace vantro
