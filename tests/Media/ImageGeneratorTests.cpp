/*
 * Checks which picture an image generator returns for a requested time, and at what decoding cost,
 * size and orientation. Most tests grab from a clip whose frames can be told apart by
 * testing::frameIndexOf, so a result is matched to a frame number instead of being compared with
 * stored images. The fixture builds clip, asset and generator in that order, with both tolerances
 * at zero, and frameAt turns a grab into a frame number. A generator carries its decoding
 * position, last picture and counters from one call to the next, so the order of grabs within a
 * test is part of what is tested.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Media/Asset.h"
#include "Media/ImageGenerator.h"
#include "ReadTestMedia.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using testing::ClipOptions;
using testing::IndexClipOptions;
using testing::TempDir;

// 3 s at 30 fps with keyframes at frames 0, 30 and 60.
class ImageGeneratorFrames : public ::testing::Test {
  protected:
    // A fatal assertion here keeps the test body from running, so the tests can rely on generator_
    // being set up on a readable clip.
    void SetUp() override {
        path_ = testing::makeIndexClip(dir_, "index",
                                       IndexClipOptions{.frames = 90, .keyframeInterval = 30});
        asset_ = Asset::assetWithURL(path_);
        ASSERT_FALSE(asset_->error()) << testing::textOf(asset_->error());
        generator_ = ImageGenerator::make(asset_);
        generator_->setRequestedTimeToleranceBefore(MediaTime::zero());
        generator_->setRequestedTimeToleranceAfter(MediaTime::zero());
    }
    // Gives -1 when the grab fails, a number no frame has, so the caller's comparison fails too
    // and the test goes on. The error text is only read on failure, because a gtest message is
    // evaluated only then.
    int frameAt(MediaTime t, MediaTime* actual = nullptr) {
        auto pixels = generator_->copyPixels(t, actual);
        EXPECT_TRUE(pixels) << t.description() << ": " << pixels.error().message();
        return pixels ? testing::frameIndexOf(pixels->get()) : -1;
    }
    // Declared first and so destroyed last: the generator and the asset are gone before the
    // directory holding their clip.
    TempDir dir_;
    std::string path_;
    std::shared_ptr<Asset> asset_;
    std::shared_ptr<ImageGenerator> generator_;
};

// A time belongs to the frame that started at or before it: 599/600 s is 29.95 frames in, so frame
// 29, while 600/600 s is exactly frame 30. The clip's end, 3 s, would be frame 90, which does not
// exist, and gives the last one, 89.
TEST_F(ImageGeneratorFrames, ZeroToleranceGivesTheFrameShownAtTheTime) {
    struct Case {
        MediaTime time;
        int frame;
    };
    // Exactly on a frame, just before the next one, across keyframes both ways, at the very end.
    const Case cases[] = {{MediaTime::make(0, 600), 0},     {MediaTime::make(7, 30), 7},
                          {MediaTime::make(599, 600), 29},  {MediaTime::make(600, 600), 30},
                          {MediaTime::make(1240, 600), 62}, {MediaTime::make(31, 30), 31},
                          {MediaTime::make(89, 30), 89},    {MediaTime::make(3, 1), 89},
                          {MediaTime::make(1, 600), 0}};
    for (const auto& c : cases) {
        MediaTime actual;
        EXPECT_EQ(frameAt(c.time, &actual), c.frame) << c.time.description();
        // The reported time is the frame's own start, not the time asked for: 599/600 s reports
        // 29/30 s.
        EXPECT_EQ(actual, MediaTime::make(c.frame, 30)) << c.time.description();
    }
}

// One keyframe for the whole clip: every grab behind the cursor decodes from frame 0, past B-frames
// that are skipped unseen, and must still land on its own frame.
TEST(ImageGeneratorLongGroup, ExactFramesFarFromTheKeyframe) {
    TempDir dir;
    auto asset = Asset::assetWithURL(testing::makeIndexClip(
        dir, "index", IndexClipOptions{.frames = 90, .keyframeInterval = 90}));
    auto generator = ImageGenerator::make(asset);
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    // All steps but the last go backwards, by one frame or by many; the last jumps forward from 3
    // to 88 inside the same group.
    for (int frame : {89, 80, 79, 51, 50, 20, 3, 88}) {
        auto pixels = generator->copyPixels(MediaTime::make(frame, 30), nullptr);
        ASSERT_TRUE(pixels) << pixels.error().message();
        EXPECT_EQ(testing::frameIndexOf(pixels->get()), frame);
    }
}

// Frames 0 to 40 are 41 pictures, so the limit of 44 leaves room for only three more. Starting
// again from a keyframe for each of the 21 grabs would go far past it. The run also crosses the
// keyframe at 30, which alone must not cause a seek.
TEST_F(ImageGeneratorFrames, IncreasingTimesDecodeForwardWithoutSeeking) {
    for (int i = 0; i <= 40; i += 2)
        EXPECT_EQ(frameAt(MediaTime::make(i, 30)), i);
    auto s = generator_->statistics();
    EXPECT_EQ(s.seeks, 0);
    EXPECT_LE(s.decodedFrames, 44);

    // Well past the next keyframe a seek is cheaper; behind the cursor one is needed.
    EXPECT_EQ(frameAt(MediaTime::make(75, 30)), 75);
    EXPECT_EQ(generator_->statistics().seeks, 1);
    // From the keyframe at 60 to frame 75 is 16 pictures, within the 20 allowed; decoding on from
    // frame 40 would take 35.
    EXPECT_LE(generator_->statistics().decodedFrames, s.decodedFrames + 20);
    EXPECT_EQ(frameAt(MediaTime::make(5, 30)), 5);
    EXPECT_EQ(generator_->statistics().seeks, 2);
}

TEST_F(ImageGeneratorFrames, RepeatedTimeReusesTheLastFrame) {
    auto first = generator_->copyPixels(MediaTime::make(40, 30), nullptr);
    // Taken after the first grab, so the counters compared below cover only the two repeats.
    auto before = generator_->statistics();
    auto again = generator_->copyPixels(MediaTime::make(40, 30), nullptr);
    // 81/60 s is 40.5 frames in, so a different time that still falls within frame 40.
    auto within = generator_->copyPixels(MediaTime::make(81, 60), nullptr);
    ASSERT_TRUE(first && again && within);
    // These compare pointers, not pixels: the repeats must hand back the very same buffer.
    EXPECT_EQ(*first, *again);
    EXPECT_EQ(*first, *within);
    EXPECT_EQ(generator_->statistics().decodedFrames, before.decodedFrames);
    EXPECT_EQ(generator_->statistics().seeks, before.seeks);
}

TEST_F(ImageGeneratorFrames, ToleranceLetsTheKeyframeBeforeStandIn) {
    generator_->setRequestedTimeToleranceBefore(MediaTime::positiveInfinity());
    generator_->setRequestedTimeToleranceAfter(MediaTime::positiveInfinity());
    MediaTime actual;
    EXPECT_EQ(frameAt(MediaTime::make(40, 30), &actual), 30);
    EXPECT_EQ(actual, MediaTime::make(1, 1));
    EXPECT_EQ(frameAt(MediaTime::make(88, 30), &actual), 60);

    // A keyframe further away than the tolerance does not do.
    generator_->setRequestedTimeToleranceBefore(MediaTime::make(5, 30));
    // Only the tolerance before was narrowed; the one after is still infinite. Keyframe 30 is 10
    // frames before frame 40, more than the 5 allowed, and the later keyframe at 60 is not taken
    // instead, so the exact frame comes back. Frame 33 is only 3 past the keyframe, so 30 still
    // stands in.
    EXPECT_EQ(frameAt(MediaTime::make(40, 30)), 40);
    EXPECT_EQ(frameAt(MediaTime::make(33, 30)), 30);
}

// 3001/1000 s is one millisecond past the end, whereas 3 s itself is accepted. The grab at 1/2 s,
// frame 15, shows that the failures leave the generator usable.
TEST_F(ImageGeneratorFrames, PastTheEndOrInvalidGivesAnErrorAndLaterGrabsStillWork) {
    for (MediaTime t : {MediaTime::make(3001, 1000), MediaTime::make(60, 1),
                        MediaTime::make(-1, 30), MediaTime::invalid()}) {
        MediaTime actual = MediaTime::make(7, 7);
        auto pixels = generator_->copyPixels(t, &actual);
        EXPECT_FALSE(pixels) << t.description();
        EXPECT_FALSE(generator_->copyImage(t, nullptr)) << t.description();
        // EXPECT_FALSE does not end the test, so this guard keeps error() from being read on a
        // grab that unexpectedly succeeded.
        if (!pixels) {
            EXPECT_NE(pixels.error().message(), "") << t.description();
        }
    }
    EXPECT_EQ(frameAt(MediaTime::make(1, 2)), 15);
}

TEST_F(ImageGeneratorFrames, MaximumSizeScalesKeepingTheProportions) {
    // The width is the tighter limit here: the square picture becomes 16 by 16 and is not
    // stretched to fill the height of 40.
    generator_->setMaximumSize({16, 40});
    auto pixels = generator_->copyPixels(MediaTime::make(10, 30), nullptr);
    ASSERT_TRUE(pixels) << pixels.error().message();
    EXPECT_EQ((*pixels)->width, 16);
    EXPECT_EQ((*pixels)->height, 16);
    EXPECT_EQ(testing::frameIndexOf(pixels->get()), 10);
    auto image = generator_->copyImage(MediaTime::make(10, 30), nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->extent(), Rect::make(0, 0, 16, 16));
}

TEST_F(ImageGeneratorFrames, CallsFromSeveralThreadsEachGetTheirFrame) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            for (int i = 0; i < 20; ++i) {
                // Each thread walks its own stretch in steps of 3, so the shared generator is
                // pulled between distant places. Thread 3 starts at 60 and wraps to frame 0 at its
                // eleventh grab.
                int frame = (k * 20 + i * 3) % 90;
                auto p = generator_->copyPixels(MediaTime::make(frame, 30), nullptr);
                if (!p || testing::frameIndexOf(p->get()) != frame)
                    ++wrong[k];
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

TEST(ImageGeneratorErrors, DamagedFileGivesEarlyFramesAndAnErrorLater) {
    TempDir dir;
    std::string path = testing::makeIndexClip(
        dir, "index",
        IndexClipOptions{.frames = 90, .width = 160, .height = 90, .faststart = true});
    std::string cut = testing::truncatedCopy(path, dir.file("cut.mp4"), 0.5);
    auto generator = ImageGenerator::make(Asset::assetWithURL(cut));
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    auto early = generator->copyPixels(MediaTime::make(3, 30), nullptr);
    ASSERT_TRUE(early) << early.error().message();
    EXPECT_EQ(testing::frameIndexOf(early->get()), 3);
    auto late = generator->copyPixels(MediaTime::make(85, 30), nullptr);
    ASSERT_FALSE(late);
    const std::string& text = late.error().message();
    // Searching backwards from position 0 can only match there, so this tests how the message
    // starts.
    EXPECT_EQ(text.rfind("the video stops at ", 0), 0u) << text;
    EXPECT_NE(text.find("the file is damaged or incomplete"), std::string::npos) << text;
}

TEST(ImageGeneratorErrors, AssetWithoutVideoGivesNoImage) {
    TempDir dir;
    auto asset = Asset::assetWithURL(testing::makeTextFile(dir, "a.mov"));
    ASSERT_TRUE(asset->error());
    // Making a generator from an asset that failed to load still yields one; the error comes out
    // at the grab.
    auto generator = ImageGenerator::make(asset);
    auto image = generator->copyImage(MediaTime::zero(), nullptr);
    ASSERT_FALSE(image);
    // Why the file could not be read, not merely that it has no picture.
    EXPECT_EQ(image.error().message(), asset->error()->message());
}

// The upright picture must be exactly what FFmpeg's own player shows for the file's matrix.
struct UprightCase {
    const char* name;
    int rotateTag;
    // When false, `matrix` is ignored and the file keeps what rotateTag gave it.
    bool writeMatrix;
    AffineTransform matrix;
};

class ImageGeneratorUpright : public ::testing::TestWithParam<UprightCase> {};

TEST_P(ImageGeneratorUpright, MatchesFFmpegsAutorotation) {
    const auto& c = GetParam();
    TempDir dir;
    std::string path = testing::makeClip(
        dir, "clip", ClipOptions{.seconds = 0.3, .audio = false, .rotation = c.rotateTag});
    if (c.writeMatrix) {
        // Written before the asset is opened, so that the asset reads the changed matrix.
        const auto& m = c.matrix;
        ASSERT_TRUE(testing::setTrackMatrix(path, m.a, m.b, m.c, m.d, m.tx, m.ty));
    }
    auto asset = Asset::assetWithURL(path);
    Size display = asset->displaySize();
    auto generator = ImageGenerator::make(asset);
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setAppliesPreferredTrackTransform(true);
    auto grabbed = generator->copyPixels(MediaTime::zero(), nullptr);
    ASSERT_TRUE(grabbed) << grabbed.error().message();
    const PixelBuffer& upright = **grabbed;
    EXPECT_EQ(upright.width, display.width);
    EXPECT_EQ(upright.height, display.height);
    auto reference = testing::autorotatedFirstFrame(path, upright.width, upright.height);
    ASSERT_GT(reference.width, 0);
    EXPECT_LT(testing::meanDifference(upright, reference), 4.0);

    // Same generator and same time as before: the upright picture must not be reused once the
    // setting changes.
    generator->setAppliesPreferredTrackTransform(false);
    auto coded = generator->copyPixels(MediaTime::zero(), nullptr);
    ASSERT_TRUE(coded);
    EXPECT_EQ((*coded)->width, 320);
    EXPECT_EQ((*coded)->height, 180);
}

// The translations bring the turned or flipped 320 by 180 picture back to start at zero. For
// phonePortrait x becomes 180 - y and y becomes x, which gives a picture 180 wide and 320 high.
INSTANTIATE_TEST_SUITE_P(
    Matrices, ImageGeneratorUpright,
    ::testing::Values(UprightCase{"none", 0, false, {}}, UprightCase{"tag90", 90, false, {}},
                      UprightCase{"tag180", 180, false, {}}, UprightCase{"tag270", 270, false, {}},
                      UprightCase{"phonePortrait", 0, true, {0, 1, -1, 0, 180, 0}},
                      UprightCase{"mirrored", 0, true, {-1, 0, 0, 1, 320, 0}},
                      UprightCase{"upsideDownMirrored", 0, true, {1, 0, 0, -1, 0, 180}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageGeneratorUprightSize, MaximumSizeAppliesToTheUprightPicture) {
    TempDir dir;
    std::string path =
        testing::makeClip(dir, "clip", ClipOptions{.seconds = 0.3, .audio = false, .rotation = 90});
    auto generator = ImageGenerator::make(Asset::assetWithURL(path));
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize({90, 90});
    auto pixels = generator->copyPixels(MediaTime::zero(), nullptr);
    ASSERT_TRUE(pixels) << pixels.error().message();
    // Upright, the picture is 180 by 320; fitting the height into 90 scales the width to 180 * 90
    // / 320 = 50.6, rounded to 51.
    EXPECT_EQ((*pixels)->width, 51);
    EXPECT_EQ((*pixels)->height, 90);
}

// The colour converter writes whole vectors; rows whose width is not a multiple of its step must
// still fit in the picture (the sanitizer build sees any write past it).
TEST(ImageGeneratorWidths, FullSizePicturesOfEveryRowWidth) {
    TempDir dir;
    for (int width : {270, 100, 34}) {
        std::string name = "w";
        name += std::to_string(width);  // GCC 12 warns falsely about "w" + std::string at -O3
        std::string path = testing::makeClip(
            dir, name, ClipOptions{.seconds = 0.2, .width = width, .height = 60, .audio = false});
        auto generator = ImageGenerator::make(Asset::assetWithURL(path));
        auto pixels = generator->copyPixels(MediaTime::zero(), nullptr);
        ASSERT_TRUE(pixels) << width << ": " << pixels.error().message();
        EXPECT_EQ((*pixels)->width, width);
        EXPECT_EQ((*pixels)->height, 60);
        // Rows are packed with no padding at four bytes a pixel: width 270 gives 270 * 4 * 60 =
        // 64800 bytes.
        EXPECT_EQ((*pixels)->data.size(), static_cast<size_t>(width) * 4 * 60);
    }
}

}  // namespace
}  // namespace vantro
