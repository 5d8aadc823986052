#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Media/Asset.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MutableComposition.h"
#include "ReadTestMedia.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using testing::TempDir;

MediaTime at600(double seconds) {
    return MediaTime::makeWithSeconds(seconds, 600);
}

MutableComposition compositionOf(const std::string& path) {
    auto asset = Asset::assetWithURL(path);
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    auto source = asset->firstTrack(MediaType::video);
    EXPECT_NE(source, nullptr) << testing::textOf(asset->error());
    if (source) {
        EXPECT_TRUE(track->insertTimeRange({MediaTime::zero(), asset->duration()}, source,
                                           MediaTime::zero()));
    }
    return c;
}

struct Read {
    std::vector<std::shared_ptr<const PixelBuffer>> pixels;
    std::vector<std::shared_ptr<const PlanarPicture>> planar;
};

// Every output frame of `c` at 30 fps; `smoothing` unset reads as the reader always has.
Read readAll(const MutableComposition& c, std::optional<FrameSmoothing> smoothing,
             bool planar = false) {
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    if (smoothing)
        reader->setSmoothing(*smoothing);
    reader->setPlanarFrames(planar);
    Read r;
    while (auto f = reader->nextFrame()) {
        r.pixels.push_back(f->pixels);
        r.planar.push_back(f->planar);
    }
    EXPECT_EQ(testing::textOf(reader->error()), "");
    return r;
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width == b.width && a.height == b.height && a.data == b.data;
}

class SmoothRead : public ::testing::Test {
  protected:
    TempDir dir_;
};

// 0–0.3 s at normal speed, 0.3–0.6 s slowed to 0.3× (1 s of output), 0.6–1 s at 2× (0.2 s).
// Output frame k of the slowed run shows source frame 9 + 0.3 (k − 9): on a source frame for
// every tenth k, between two for the others.
TEST_F(SmoothRead, OnlyInstantsBetweenSourceFramesOfSlowedStretchesChange) {
    const std::string clip = testing::makeClip(
        dir_, "moving", {.seconds = 1.0, .width = 160, .height = 90, .audio = false});
    MutableComposition c = compositionOf(clip);
    c.tracks()[0]->scaleTimeRange({at600(0.3), at600(0.3)}, at600(1.0));
    c.tracks()[0]->scaleTimeRange({at600(1.3), at600(0.4)}, at600(0.2));
    const Read today = readAll(c, std::nullopt);
    const Read off = readAll(c, FrameSmoothing::off);
    ASSERT_EQ(today.pixels.size(), 45u);
    ASSERT_EQ(off.pixels.size(), today.pixels.size());
    for (size_t k = 0; k < today.pixels.size(); ++k)
        EXPECT_TRUE(samePixels(*off.pixels[k], *today.pixels[k])) << "off, output frame " << k;
    for (FrameSmoothing mode : {FrameSmoothing::blend, FrameSmoothing::motion}) {
        const Read smooth = readAll(c, mode);
        ASSERT_EQ(smooth.pixels.size(), today.pixels.size());
        for (size_t k = 0; k < today.pixels.size(); ++k) {
            const bool slowed = k >= 9 && k < 39;
            const bool between = slowed && (k - 9) % 10 != 0;
            EXPECT_EQ(samePixels(*smooth.pixels[k], *today.pixels[k]), !between)
                << nameOf(mode) << ", output frame " << k;
        }
    }
}

// Pictures of one solid colour each: between two of them, blend shows the mix by position.
TEST_F(SmoothRead, BlendMixesTheNeighboursByPosition) {
    const std::string clip = testing::makeIndexClip(dir_, "index", {.frames = 30});
    struct Case {
        double speed;
        bool planar;
    };
    for (Case cs : {Case{0.5, false}, Case{0.3, false}, Case{0.3, true}}) {
        MutableComposition c = compositionOf(clip);
        c.tracks()[0]->scaleTimeRange({at600(0), at600(1.0)}, at600(1.0 / cs.speed));
        const Read off = readAll(c, FrameSmoothing::off, cs.planar);
        const Read blend = readAll(c, FrameSmoothing::blend, cs.planar);
        ASSERT_EQ(blend.pixels.size(), off.pixels.size());
        for (size_t k = 1; k < 12; ++k) {
            const double source = k * cs.speed;
            const size_t earlier = static_cast<size_t>(std::floor(source + 1e-9));
            const double position = source - earlier;
            // The off reading of the output frames that show the two source frames.
            const size_t e = static_cast<size_t>(std::ceil(earlier / cs.speed - 1e-9));
            const size_t l = static_cast<size_t>(std::ceil((earlier + 1) / cs.speed - 1e-9));
            auto valueOf = [&](const Read& r, size_t i) {
                return cs.planar ? double(r.planar[i]->row(0, 32)[32])
                                 : double(r.pixels[i]->row(32)[32 * 4]);
            };
            const double expected = (1 - position) * valueOf(off, e) + position * valueOf(off, l);
            EXPECT_NEAR(valueOf(blend, k), expected, 1.0)
                << "speed " << cs.speed << ", output frame " << k;
        }
    }
}

// A phone's variable frame rate: every third gap between pictures is twice as long. The position
// between two pictures is taken from their own times, not from a nominal rate.
TEST_F(SmoothRead, BlendFollowsTheTimesOfAVariableFrameRate) {
    const std::string clip = dir_.file("variable.mp4");
    ASSERT_EQ(testing::runCommand(
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=black:s=160x90:r=30,"
                  "format=gray,geq=lum='20*N+10',setpts=(N+floor(N/3))/30/TB\" -frames:v 12 "
                  "-fps_mode passthrough -c:v libx264 -preset fast -crf 8 -pix_fmt yuv420p " +
                  clip),
              0);
    // Picture n starts at ticks(n) / 30 s.
    auto ticks = [](int n) { return n + n / 3; };
    MutableComposition plain = compositionOf(clip);
    const Read normal = readAll(plain, FrameSmoothing::off);
    ASSERT_GE(normal.pixels.size(), static_cast<size_t>(ticks(11) + 1));
    auto valueOf = [](const PixelBuffer& p) { return double(p.row(45)[80 * 4]); };
    MutableComposition c = compositionOf(clip);
    c.tracks()[0]->scaleTimeRange({MediaTime::zero(), at600(ticks(11) / 30.0)},
                                  at600(ticks(11) / 30.0 / 0.3));
    const Read blend = readAll(c, FrameSmoothing::blend);
    const Read motion = readAll(c, FrameSmoothing::motion);
    ASSERT_EQ(motion.pixels.size(), blend.pixels.size());
    for (size_t k = 0; k * 0.3 < ticks(11) && k < blend.pixels.size(); ++k) {
        const double at = k * 0.3;  // in 1/30 s of the source
        int n = 0;
        while (ticks(n + 1) <= at + 1e-9)
            ++n;
        const double position = (at - ticks(n)) / (ticks(n + 1) - ticks(n));
        const double expected = (1 - position) * valueOf(*normal.pixels[ticks(n)]) +
                                position * valueOf(*normal.pixels[ticks(n + 1)]);
        EXPECT_NEAR(valueOf(*blend.pixels[k]), expected, 1.5) << "output frame " << k;
        if (position < 1e-9) {
            EXPECT_TRUE(samePixels(*motion.pixels[k], *normal.pixels[ticks(n)]))
                << "output frame " << k;
        }
    }
}

// A cut inside a slowed stretch: the instants between the last picture before it and the first
// after it are one of the two, never a mix.
TEST_F(SmoothRead, ACutInASlowedStretchIsNotGhosted) {
    const std::string clip = dir_.file("cut.mp4");
    ASSERT_EQ(testing::runCommand(
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=160x90:r=30:d=0.5 "
                  "-f lavfi -i \"mandelbrot=s=160x90:r=30,trim=duration=0.5\" -filter_complex "
                  "\"[0:v][1:v]concat=n=2:v=1[v]\" -map \"[v]\" -c:v libx264 -preset ultrafast "
                  "-pix_fmt yuv420p " +
                  clip),
              0);
    MutableComposition c = compositionOf(clip);
    c.tracks()[0]->scaleTimeRange({at600(0), at600(1.0)}, at600(1.0 / 0.3));
    const Read off = readAll(c, FrameSmoothing::off);
    const Read motion = readAll(c, FrameSmoothing::motion);
    ASSERT_GT(motion.pixels.size(), 52u);
    // Source frames 14 (before the cut) and 15 (after it) are output frames 47 and 50.
    for (size_t k : {48u, 49u}) {
        const bool isEarlier = samePixels(*motion.pixels[k], *off.pixels[47]);
        const bool isLater = samePixels(*motion.pixels[k], *off.pixels[50]);
        EXPECT_TRUE(isEarlier || isLater) << "output frame " << k;
        EXPECT_EQ(isLater, k == 49u) << "output frame " << k;
    }
}

// A video of one picture has no later picture to move toward: every instant is that picture. A
// phone's upright video is smoothed in its coded orientation and keeps its turn.
TEST_F(SmoothRead, OnePictureAndTurnedVideosKeepTheirPictures) {
    const std::string single = dir_.file("single.mp4");
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "testsrc2=s=160x90:r=30 -frames:v 1 -c:v libx264 -pix_fmt "
                                  "yuv420p " +
                                  single),
              0);
    MutableComposition one = compositionOf(single);
    one.tracks()[0]->scaleTimeRange({MediaTime::zero(), MediaTime::make(1, 30)},
                                    MediaTime::make(10, 30));
    const Read onlyOff = readAll(one, FrameSmoothing::off);
    const Read onlyMotion = readAll(one, FrameSmoothing::motion);
    ASSERT_FALSE(onlyMotion.pixels.empty());
    ASSERT_EQ(onlyMotion.pixels.size(), onlyOff.pixels.size());
    for (size_t k = 0; k < onlyMotion.pixels.size(); ++k)
        EXPECT_TRUE(samePixels(*onlyMotion.pixels[k], *onlyOff.pixels[0])) << "frame " << k;

    const std::string turned = testing::makeClip(
        dir_, "turned",
        {.seconds = 0.5, .width = 160, .height = 90, .audio = false, .rotation = 90});
    auto asset = Asset::assetWithURL(turned);
    MutableComposition c = compositionOf(turned);
    c.tracks()[0]->setPreferredTransform(asset->firstTrack(MediaType::video)->preferredTransform);
    c.tracks()[0]->scaleTimeRange({MediaTime::zero(), at600(0.5)}, at600(0.5 / 0.3));
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    reader->setSmoothing(FrameSmoothing::motion);
    int frames = 0;
    while (auto f = reader->nextFrame()) {
        ASSERT_TRUE(f->pixels);
        EXPECT_EQ(f->pixels->width, 160);
        EXPECT_EQ(f->pixels->height, 90);
        EXPECT_FALSE(f->preferredTransform.isIdentity());
        ++frames;
    }
    EXPECT_EQ(testing::textOf(reader->error()), "");
    EXPECT_EQ(frames, 50);
}

// Where a frame waits for the motion between two source frames, the earlier of the two (what
// smoothing off shows) is at hand first: a seek shows it at once. The frame read next is the
// smoothed one, as a reading from the start makes it. Nothing on a source frame's instant, for a
// pair whose motion is at hand, or with blend, which waits for nothing.
TEST_F(SmoothRead, TheEarlierSourceFrameIsOnTheWayToAFrameThatWaitsForMotion) {
    const std::string clip = testing::makeClip(
        dir_, "moving", {.seconds = 1.0, .width = 160, .height = 90, .audio = false});
    MutableComposition c = compositionOf(clip);
    c.tracks()[0]->scaleTimeRange({MediaTime::zero(), at600(1.0)}, at600(1.0 / 0.3));
    const Read off = readAll(c, FrameSmoothing::off);
    const Read motion = readAll(c, FrameSmoothing::motion);
    // Output frame k shows source instant 0.3 k: frames 10 and 20 are source frames 3 and 6.
    struct Case {
        int frame;
        int earlier;  // the output frame showing the earlier source frame; -1: nothing on the way
        bool nextWaits;  // the next frame lies between two other source frames
    };
    for (Case cs :
         {Case{11, 10, false}, Case{12, 10, false}, Case{13, 10, true}, Case{20, -1, true}}) {
        SCOPED_TRACE("output frame " + std::to_string(cs.frame));
        auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
        reader->setSmoothing(FrameSmoothing::motion);
        ASSERT_TRUE(reader->seek(MediaTime::make(cs.frame, 30)));
        auto source = reader->sourceFrameOnTheWay();
        ASSERT_EQ(source.has_value(), cs.earlier >= 0);
        if (source) {
            EXPECT_EQ(source->outputTime, MediaTime::make(cs.frame, 30));
            EXPECT_TRUE(samePixels(*source->pixels, *off.pixels[cs.earlier]));
        }
        auto smoothed = reader->nextFrame();
        ASSERT_TRUE(smoothed);
        EXPECT_TRUE(samePixels(*smoothed->pixels, *motion.pixels[cs.frame]));
        EXPECT_EQ(reader->sourceFrameOnTheWay().has_value(), cs.nextWaits);
    }
    auto blend = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    blend->setSmoothing(FrameSmoothing::blend);
    ASSERT_TRUE(blend->seek(MediaTime::make(12, 30)));
    EXPECT_FALSE(blend->sourceFrameOnTheWay());
}

// A read that a newer request has overtaken does not begin a motion estimate: it stops as an
// interrupted decode does, and the next seek reads on as before.
TEST_F(SmoothRead, AnInterruptedReadBeginsNoMotionEstimate) {
    const std::string clip = testing::makeClip(
        dir_, "moving", {.seconds = 1.0, .width = 160, .height = 90, .audio = false});
    MutableComposition c = compositionOf(clip);
    c.tracks()[0]->scaleTimeRange({MediaTime::zero(), at600(1.0)}, at600(1.0 / 0.3));
    const Read motion = readAll(c, FrameSmoothing::motion);
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    reader->setSmoothing(FrameSmoothing::motion);
    bool interrupted = false;
    reader->setInterruption([&] { return interrupted; });
    ASSERT_TRUE(reader->seek(MediaTime::make(10, 30)));
    ASSERT_TRUE(reader->nextFrame());  // on source frame 3: nothing to estimate
    interrupted = true;
    EXPECT_FALSE(reader->nextFrame());
    ASSERT_TRUE(reader->error());
    EXPECT_EQ(reader->error()->kind(), MediaErrorKind::cancelled);
    interrupted = false;
    ASSERT_TRUE(reader->seek(MediaTime::make(11, 30)));
    auto frame = reader->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(samePixels(*frame->pixels, *motion.pixels[11]));
}

}  // namespace
}  // namespace vantro
