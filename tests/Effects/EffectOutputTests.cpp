// Every effect's pictures, byte for byte, on a generated decoded picture: the render's kernels
// may get faster, but what an export or the preview shows must not move. A change to a look is
// deliberate and updates its row here. Effects whose export renders from the decoded planes
// (gray looks) differ from the colour path by rounding: their export planes are held within one
// level of the preview's colours converted to 4:2:0, which is what the export wrote before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Effects/EffectFactory.h"
#include "EffectsTestSupport.h"
#include "Imaging/PlanarPicture.h"
#include "Imaging/Random.h"
#include "Imaging/YuvConversion.h"
#include "support/YuvPlanes.h"

namespace vantro {
namespace {

constexpr int kWidth = 640, kHeight = 360;
using testing::largestDifference;
using testing::planesThroughColours;
using testing::YuvPlanes;

// A BT.709 limited-range picture with gradients, a checker and saturated corners in every plane,
// like a decoder hands over.
Image decodedPicture() {
    struct Planes {
        std::vector<uint8_t> y, u, v;
    };
    auto planes = std::make_shared<Planes>();
    const int cw = (kWidth + 1) / 2, ch = (kHeight + 1) / 2;
    planes->y.resize(static_cast<size_t>(kWidth) * kHeight);
    planes->u.resize(static_cast<size_t>(cw) * ch);
    planes->v.resize(static_cast<size_t>(cw) * ch);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            planes->y[static_cast<size_t>(y) * kWidth + x] =
                static_cast<uint8_t>(16 + (x * 219 / kWidth + ((x / 16 + y / 16) % 2) * 20) % 220);
    }
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            planes->u[static_cast<size_t>(y) * cw + x] = static_cast<uint8_t>(16 + y * 224 / ch);
            planes->v[static_cast<size_t>(y) * cw + x] =
                static_cast<uint8_t>(240 - (x * 224 / cw + y) % 225);
        }
    }
    auto picture = std::make_shared<PlanarPicture>();
    picture->width = kWidth;
    picture->height = kHeight;
    picture->planes[0] = planes->y.data();
    picture->planes[1] = planes->u.data();
    picture->planes[2] = planes->v.data();
    picture->strides[0] = kWidth;
    picture->strides[1] = picture->strides[2] = cw;
    picture->owner = planes;
    return Image::fromPlanar(picture);
}

uint64_t fnv1a(const uint8_t* data, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i)
        h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

YuvPlanes exportPlanes(const Image& image) {
    YuvPlanes p(kWidth, kHeight);
    EXPECT_TRUE(testing::testRenderer().renderYUV420(image, Rect::make(0, 0, kWidth, kHeight),
                                                     kWidth, kHeight, p.y.data(), kWidth,
                                                     p.u.data(), p.cw, p.v.data(), p.cw));
    return p;
}

// The preview's RGBA bytes and the export's Y'CbCr planes of one picture, hashed together; for
// an export that renders from the decoded planes, the preview's bytes alone, and the planes held
// within one level of the colour path instead.
uint64_t renderedHash(const Image& image, bool exportFromPlanes) {
    auto rgba = testing::renderFrame(image, kWidth, kHeight);
    EXPECT_EQ(rgba->width, kWidth);
    const YuvPlanes p = exportPlanes(image);
    uint64_t h = 0xcbf29ce484222325ull;
    h = fnv1a(rgba->data.data(), rgba->data.size(), h);
    if (exportFromPlanes) {
        EXPECT_LE(largestDifference(p, planesThroughColours(*rgba)), 1);
        return h;
    }
    h = fnv1a(p.y.data(), p.y.size(), h);
    h = fnv1a(p.u.data(), p.u.size(), h);
    return fnv1a(p.v.data(), p.v.size(), h);
}

class EffectOutputTest : public testing::EffectsTest {};

TEST_F(EffectOutputTest, EveryEffectRendersTheBytesItAlwaysHas) {
    // The hashes of two frames (t = 0.4 s and 2.7 s, random draws seeded) per effect. The old
    // film's export is gray from the planes: its rows hash the preview alone.
    const std::map<std::string, std::vector<uint64_t>> expected = {
        {"none", {0xe3d5402cf23d808full, 0xe3d5402cf23d808full}},
        {"glitch", {0x66440ba7f0ff5ec3ull, 0xfc32f3235a049bd0ull}},
        {"colorMirror", {0xdf25713891d84a60ull, 0xdf25713891d84a60ull}},
        {"colorMirror2", {0xeaf5d9a1bb77b5e8ull, 0xeaf5d9a1bb77b5e8ull}},
        {"snow", {0x66ca8aa23c5c2604ull, 0x8122e928fa7a7b75ull}},
        {"colorPop", {0x4a0a0369cf953964ull, 0x4a0a0369cf953964ull}},
        {"lights", {0xe1ec6b950ac30aeaull, 0x360810f8e197a794ull}},
        {"space", {0xfb730b23ae999874ull, 0x0af7dee9147427efull}},
        {"flare", {0x55201c5ee6cea44full, 0x975534637ce83fe3ull}},
        {"separate", {0xdb0b7c32fc8df704ull, 0x238b33f53b98fddeull}},
        {"black3", {0x86bc70ddaf320300ull, 0x70ca4467e950a3e6ull}},
        {"colorPop9", {0xf80f991937d4fb5aull, 0xf80f991937d4fb5aull}},
        {"oldFilm", {0x9933e0f72fb8e858ull, 0xa3d3f1ac99476712ull}},
        {"rainbow", {0x245005c3f5aeb6abull, 0x689ff3124527f52cull}},
    };
    EffectFactory factory(kWidth, kHeight);
    queue->runPending();
    const Image frame = decodedPicture();
    for (Effect effect : allCases()) {
        SCOPED_TRACE(caseName(effect));
        std::vector<uint64_t> hashes;
        seedRandom(20261230);
        for (double t : {0.4, 2.7})
            hashes.push_back(renderedHash(factory.effectFor(effect)->apply(frame, t),
                                          effect == Effect::oldFilm));
        auto it = expected.find(caseName(effect));
        ASSERT_NE(it, expected.end()) << caseName(effect);
        EXPECT_EQ(hashes, it->second) << caseName(effect);
    }
}

}  // namespace
}  // namespace vantro
