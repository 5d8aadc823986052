#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Imaging/Filter.h"
#include "Imaging/PlanarConversion.h"
#include "Imaging/Renderer.h"
#include "Media/Asset.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MutableComposition.h"
#include "support/MediaErrorText.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using testing::TempDir;

struct Planes {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;
};

Planes renderPlanes(const Image& image, int w, int h) {
    Planes p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h),
             std::vector<uint8_t>(static_cast<size_t>(w / 2) * (h / 2)),
             std::vector<uint8_t>(static_cast<size_t>(w / 2) * (h / 2))};
    EXPECT_TRUE(Renderer::shared().renderYUV420(image, Rect::make(0, 0, w, h), w, h, p.y.data(), w,
                                                p.u.data(), w / 2, p.v.data(), w / 2));
    return p;
}

struct Difference {
    int largest = 0;
    size_t beyondOne = 0;
};

Difference compare(const Planes& a, const Planes& b) {
    Difference d;
    auto plane = [&](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        for (size_t i = 0; i < x.size(); ++i) {
            int e = std::abs(int(x[i]) - int(y[i]));
            d.largest = std::max(d.largest, e);
            d.beyondOne += e > 1;
        }
    };
    plane(a.y, b.y);
    plane(a.u, b.u);
    plane(a.v, b.v);
    return d;
}

// The editor's zoom: 45 pixels off the short side, proportionally more off the long one,
// scaled back to the frame.
Image zoomed(const Image& image, double w, double h) {
    double tx = w * 45 / h, ty = 45;
    double scale = w / (w - 2 * tx);
    return image.cropped(Rect::make(tx, ty, w - 2 * tx, h - 2 * ty))
        .translated(-tx, -ty)
        .scaled(scale, scale);
}

Image oldFilmLook(const Image& image, double w, double h) {
    auto mono = Filter::make("CIPhotoEffectMono", {{"inputImage", image}})->outputImage();
    return *Filter::make("CIVignette", {{"inputImage", zoomed(*mono, w, h)},
                                        {"inputIntensity", 1.2},
                                        {"inputRadius", 9.0}})
                ->outputImage();
}

struct ClipCase {
    const char* name;
    std::string filters;  // before the conversion to 4:2:0
    std::string tags;     // the colours the clip says it has
    // Samples of the direct zoom more than one level off the colour path. Where a saturated
    // colour meets black, the 4:2:0 picture holds values outside the RGB cube: the colour path
    // clips them, the planes keep them.
    double beyondOneShare;
    // The clip's colours are the encoder's (BT.709, limited range): the direct path applies.
    bool direct = true;
};

const std::string kMuted = "hue=s=0.3,eq=contrast=0.6,";
const std::string kHD = "scale=out_color_matrix=bt709:out_range=tv,";
const std::string kHDTags = "-colorspace bt709 -color_range tv";
const std::string kSD = "scale=out_color_matrix=bt601:out_range=tv,";
const std::string kSDTags = "-colorspace smpte170m -color_range tv";
const std::string kFull = "scale=out_color_matrix=bt709:out_range=pc,";
const std::string kFullTags = "-colorspace bt709 -color_range pc";

class PlanarRender : public ::testing::TestWithParam<ClipCase> {};

// Frames of a generated clip rendered from the decoder's planes (the zoom straight into the
// encoder's planes; an old-film look through colours) against the same recipes over the
// frames as RGBA, converted by this program and by the decoder library.
TEST_P(PlanarRender, DirectPlanesMatchTheColourPath) {
    const ClipCase& k = GetParam();
    TempDir dir;
    const std::string clip = dir.file("clip.mkv");
    ASSERT_EQ(testing::runCommand(
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=640x360:r=30:d=1 "
                  "-vf " +
                  k.filters + "format=yuv420p " + k.tags + " -c:v libx264 -qp 0 \"" + clip + "\""),
              0);
    auto asset = Asset::assetWithURL(clip);
    ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    ASSERT_TRUE(track->insertTimeRange({MediaTime::zero(), asset->duration()},
                                       asset->firstTrack(MediaType::video), MediaTime::zero()));
    auto planarReader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    planarReader->setPlanarFrames(true);
    auto rgbaReader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    const int w = 640, h = 360;
    const Rect area = Rect::make(0, 0, w, h);
    int frames = 0;
    while (auto planar = planarReader->nextFrame()) {
        auto rgba = rgbaReader->nextFrame();
        ASSERT_TRUE(rgba);
        ASSERT_TRUE(planar->planar) << "the decoder's planes were not handed over";
        ASSERT_TRUE(rgba->pixels);
        Image direct = Image::fromPlanar(planar->planar);
        Image colours = Image::fromPixels(imaging::planarToRGBA(*planar->planar));
        Image decoderColours = Image::fromPixels(rgba->pixels);

        // The zoom takes the direct path; the same zoom over colours does not.
        AffineTransform map;
        const PlanarPicture* expected = k.direct ? planar->planar.get() : nullptr;
        EXPECT_EQ(Renderer::directPlanarSource(zoomed(direct, w, h), area, w, h, &map), expected);
        EXPECT_EQ(Renderer::directPlanarSource(zoomed(colours, w, h), area, w, h, &map), nullptr);
        EXPECT_EQ(Renderer::directPlanarSource(oldFilmLook(direct, w, h), area, w, h, &map),
                  nullptr);

        // The zoom; the picture turned upside down and mirrored; shrunk to half size.
        auto mirrored = [&](const Image& i) {
            return zoomed(i.transformed(AffineTransform{-1, 0, 0, -1, double(w), double(h)}), w, h);
        };
        auto halved = [&](const Image& i) { return i.scaled(0.5, 0.5); };
        // A quarter turn, as a phone's upright video is stored, then the zoom of the turned
        // (360 × 640) picture.
        auto turned = [&](const Image& i) {
            Image upright = i.transformed(AffineTransform{0, 1, -1, 0, double(h), 0});
            return zoomed(upright, h, w);
        };
        struct Recipe {
            const char* name;
            Image a, b;
            int width, height;
        } recipes[] = {{"zoom", zoomed(direct, w, h), zoomed(colours, w, h), w, h},
                       {"mirrored", mirrored(direct), mirrored(colours), w, h},
                       {"half", halved(direct), halved(colours), w / 2, h / 2},
                       {"turned", turned(direct), turned(colours), h, w}};
        for (const Recipe& r : recipes) {
            EXPECT_EQ(Renderer::directPlanarSource(r.a, Rect::make(0, 0, r.width, r.height),
                                                   r.width, r.height, &map),
                      expected)
                << r.name;
            Difference d =
                compare(renderPlanes(r.a, r.width, r.height), renderPlanes(r.b, r.width, r.height));
            const double n = r.width * r.height * 1.5;
            EXPECT_LE(d.beyondOne, k.beyondOneShare * n) << r.name << ", frame " << frames;
            if (k.beyondOneShare == 0) {
                EXPECT_LE(d.largest, 1) << r.name << ", frame " << frames;
            }
        }
        Difference film = compare(renderPlanes(oldFilmLook(direct, w, h), w, h),
                                  renderPlanes(oldFilmLook(colours, w, h), w, h));
        EXPECT_LE(film.largest, 1) << "frame " << frames;
        // The decoder library's own conversion rounds more coarsely, but agrees on the colours.
        Difference library = compare(renderPlanes(oldFilmLook(direct, w, h), w, h),
                                     renderPlanes(oldFilmLook(decoderColours, w, h), w, h));
        EXPECT_LE(library.largest, 3) << "frame " << frames;
        if (++frames == 3)
            break;
    }
    EXPECT_EQ(frames, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, PlanarRender,
    ::testing::Values(ClipCase{"muted", kMuted + kHD, kHDTags, 0.0},
                      ClipCase{"saturated", kHD, kHDTags, 0.01},
                      // Other colours go through the colour path.
                      ClipCase{"sd", kMuted + kSD, kSDTags, 0.0, false},
                      ClipCase{"fullRange", kMuted + kFull, kFullTags, 0.0, false}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantro
