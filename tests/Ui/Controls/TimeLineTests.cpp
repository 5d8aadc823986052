#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "Effects/EffectFactory.h"
#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/RedactorScreen/Views/TimeLine/MakeTimeLine.h"
#include "Flows/RedactorScreen/Views/TimeLine/SpeedColor.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCells.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineThumbnail.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"

namespace vantro {
namespace {

// A strip whose thumbnail row is STRIPWIDTH points wide, its cells built.
struct Strip {
    explicit Strip(double stripWidth = 335, double seconds = 2.0) {
        asset = session.load(seconds);
        timeLine.reset(makeTimeLine(*session.session->viewsFactory));
        // Play/pause button and margins take 8 + 36 + 8 on the left and 16 on the right.
        timeLine->resize(static_cast<int>(stripWidth) + 68, 60);
        timeLine->show();
        test::spinFor(5);
        session.hub().haveAllViewsAdded = true;
    }
    PlayersManager& players() { return *session.session->playersManager; }
    int paintedCells() const { return timeLine->lineSegmentViews()->paintedCount(); }
    test::Session session;
    std::shared_ptr<Asset> asset;
    std::unique_ptr<VideoTimeLineLayer> timeLine;
};

TEST(SpeedColor, FollowsTheTableWithOneTransparent) {
    struct Case {
        double s;
        Color colour;
    };
    for (const Case& c : {Case{0.3, Color::fromRGB255(117, 178, 255, 0.8f)},
                          Case{0.69, Color::fromRGB255(117, 178, 255, 0.8f)},
                          Case{0.7, Color::fromRGB255(138, 136, 247, 0.8f)},
                          Case{0.99, Color::fromRGB255(138, 136, 247, 0.8f)},
                          Case{1.0, Color::fromRGB255(255, 255, 255, 0.0f)},
                          Case{1.5, Color::fromRGB255(205, 148, 242, 0.8f)},
                          Case{2.0, Color::fromRGB255(247, 114, 255, 0.8f)},
                          Case{3.0, Color::fromRGB255(247, 114, 255, 0.8f)}}) {
        EXPECT_EQ(speedColor(c.s), c.colour) << c.s;
    }
}

TEST(VideoTimeLine, CellsPaintFromTheStartCellAndFollowProgress) {
    Strip strip(335);
    auto* timeLine = strip.timeLine.get();
    ASSERT_EQ(timeLine->timeLineView()->width(), 335);
    EXPECT_EQ(timeLine->lineSegmentCount(), 167);
    EXPECT_DOUBLE_EQ(timeLine->lineSegmentWidth(), 335.0 / 167);

    // A stroke at 0.5× pressed at p = 0.5: the editor view model announces the start cell, then
    // the playhead's reports paint up to where it is.
    auto& hub = strip.session.hub();
    strip.players().seek(0.5);
    hub.startSpeedApplying = std::optional<double>(0.5);
    strip.players().playerProgress() = 0.6;
    const auto colours = timeLine->segmentColors();
    const Color slow = speedColor(0.5);
    // Cell 83 at the press, then 84 … 100.
    EXPECT_EQ(colours[83], slow);
    for (int i = 84; i <= 100; ++i)
        EXPECT_EQ(colours[static_cast<size_t>(i)], slow) << i;
    EXPECT_EQ(colours[101], Color::clear());
    EXPECT_EQ(colours[82], Color::clear());
    EXPECT_EQ(timeLine->coloredSegment(), 100);
    hub.endSpeedApplying = std::optional<double>(0.5);
}

TEST(VideoTimeLine, APressAtTheVeryEndPaintsTheLastCellAndALoopCompletesTheStroke) {
    Strip strip(335);
    auto& hub = strip.session.hub();
    auto factory = std::make_shared<EffectFactory>(320, 180);
    strip.players().seek(1.0);
    hub.effectApplying = factory->effectFor(Effect::glitch);
    EXPECT_EQ(strip.paintedCells(), 1);
    EXPECT_NE(strip.timeLine->segmentColors().back(), Color::clear());
    hub.effectApplying = nullptr;

    strip.players().seek(0.9);
    hub.effectApplying = factory->effectFor(Effect::glitch);
    strip.players().playerProgress() = 0.0;  // looped back to the start
    EXPECT_EQ(strip.paintedCells(), 167 - 150);
    EXPECT_EQ(strip.timeLine->segmentColors().back(),
              factory->effectFor(Effect::glitch)->timeLineColor());
    hub.effectApplying = nullptr;
}

// A strip tens of thousands of points wide keeps a fixed number of widgets and paints the cells
// a stroke covers, and only those, over the thumbnails.
TEST(VideoTimeLine, AVeryWideStripPaintsItsCellsWithoutAWidgetPerCell) {
    Strip strip(30000);
    auto* timeLine = strip.timeLine.get();
    ASSERT_EQ(timeLine->lineSegmentCount(), 15000);
    const auto widgets = timeLine->timeLineView()->findChildren<QWidget*>();
    EXPECT_LE(widgets.size(), timeLine->timeLineImages().size() + 1);

    const QImage before = timeLine->timeLineView()->grab().toImage();
    auto& hub = strip.session.hub();
    strip.players().seek(0.5);
    hub.startSpeedApplying = std::optional<double>(0.5);
    strip.players().playerProgress() = 0.6;
    const QImage after = timeLine->timeLineView()->grab().toImage();
    ASSERT_EQ(after.size(), before.size());
    const double cell = 30000.0 / 15000;
    // Inside the stroke (cells 7500 … 9000) the colour lies over the picture; outside it, not.
    for (int index : {7500, 8200, 9000}) {
        const int x = static_cast<int>((index + 0.5) * cell);
        EXPECT_NE(after.pixel(x, 22), before.pixel(x, 22)) << index;
    }
    for (int index : {10, 7498, 9002, 14990}) {
        const int x = static_cast<int>((index + 0.5) * cell);
        EXPECT_EQ(after.pixel(x, 22), before.pixel(x, 22)) << index;
    }
    hub.endSpeedApplying = std::optional<double>(0.5);
}

// A press inside the first 0.1 s slice is sought to the start, and the player's first report
// says 0 while it plays on: the strip goes on painting from there instead of taking it for the
// end of the video.
TEST(VideoTimeLine, AReportOfTheStartRightAfterAPressInTheFirstSliceIsNotTakenForTheEnd) {
    Strip strip(335);
    auto& hub = strip.session.hub();
    strip.players().seek(0.03);
    hub.startSpeedApplying = std::optional<double>(2.0);
    ASSERT_TRUE(hub.isPlaying.value());
    EXPECT_EQ(strip.timeLine->coloredSegment(), 5);
    strip.players().playerProgress() = 0.0;
    EXPECT_EQ(strip.paintedCells(), 1);
    strip.players().playerProgress() = 0.2;
    EXPECT_EQ(strip.paintedCells(), 33);  // cells 1 … 33, the start cell among them
    // The real end: playback stops and returns to the start.
    strip.players().playerProgress() = 0.97;
    hub.isPlaying = false;
    strip.players().playerProgress() = 0.0;
    EXPECT_EQ(strip.paintedCells(), 167 - 1);
    hub.endSpeedApplying = std::optional<double>(2.0);
}

TEST(VideoTimeLine, DraggingThePlayheadSeeksClampedAndPaintsNothing) {
    Strip strip(335);
    auto* timeLine = strip.timeLine.get();
    auto& hub = strip.session.hub();
    hub.isPlaying = true;
    // Even with a speed held, scrubbing does not paint.
    hub.startSpeedApplying = std::optional<double>(2.5);
    const int paintedByThePress = strip.paintedCells();
    auto* handle = timeLine->sliderView();
    // The handle moves with the drag: points are given in the strip's coordinates.
    auto at = [&](double stripX) {
        return QPointF(stripX + timeLine->timeLineView()->x() - handle->x(), 30);
    };
    hub.isPlaying = true;
    test::press(handle, QPointF(15, 30));
    test::move(handle, at(100));
    EXPECT_FALSE(hub.isPlaying.value());
    EXPECT_FALSE(strip.players().isNeedPlayBack());
    EXPECT_NEAR(strip.players().playerProgress().value(), 100.0 / 335, 1e-9);
    EXPECT_NEAR(timeLine->sliderRight()->constant(), 85, 1e-9);
    test::move(handle, at(-20));
    EXPECT_EQ(strip.players().playerProgress().value(), 0.0);
    test::move(handle, at(400));
    EXPECT_NEAR(strip.players().playerProgress().value(), (335 - 0.1) / 335, 1e-9);
    test::release(handle, at(400));
    EXPECT_TRUE(strip.players().isNeedPlayBack());
    EXPECT_FALSE(hub.isPlaying.value());
    EXPECT_EQ(strip.paintedCells(), paintedByThePress);
    hub.endSpeedApplying = std::optional<double>(2.5);
}

TEST(VideoTimeLine, TenThumbnailsArriveOffTheMainThreadAlsoForAClipShorterThanASecond) {
    for (double seconds : {2.0, 0.5}) {
        Strip strip(335, seconds);
        auto& images = strip.timeLine->viewModel()->timeLineImages();
        ASSERT_TRUE(test::waitUntil([&] { return images.value().size() == 10; }, 10000));
        int grabbed = 0;
        for (const QImage& image : images.value())
            grabbed += image.isNull() ? 0 : 1;
        EXPECT_EQ(grabbed, 10) << seconds;
        EXPECT_FALSE(strip.timeLine->timeLineImages()[9]->image().isNull());
        // Cells follow the strip's width, not the clip's length.
        EXPECT_EQ(strip.timeLine->lineSegmentCount(), 167);
        strip.session.hub().videoAsset = nullptr;
        for (const QImage& image : images.value())
            EXPECT_TRUE(image.isNull());
    }
}

// Opening one video after another cancels the older grabs (one worker runs them, see
// LatestWorker), and the last video's thumbnails are the ones shown.
TEST(VideoTimeLine, OpeningVideosInARowShowsTheLastVideosThumbnails) {
    Strip strip(335, 2.0);
    auto& hub = strip.session.hub();
    auto& images = strip.timeLine->viewModel()->timeLineImages();
    ASSERT_TRUE(test::waitUntil([&] { return images.value().size() == 10; }, 10000));
    hub.videoAsset = nullptr;
    testing::ClipOptions tall;
    tall.seconds = 3.0;
    tall.audio = false;
    tall.width = 180;
    tall.height = 320;
    auto portrait = Asset::assetWithURL(testing::makeClip(strip.session.dir, "tall", tall));
    for (int i = 0; i < 8; ++i)
        hub.videoAsset = i % 2 == 0 ? strip.asset : portrait;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto& shown = images.value();
            return shown.size() == 10 && !shown[9].isNull() && shown[9].height() > shown[9].width();
        },
        10000));
    for (const QImage& image : images.value())
        EXPECT_GT(image.height(), image.width());
}

TEST(VideoTimeLine, PlayPauseTogglesTheHubAndShowsTheImage) {
    Strip strip(335);
    auto& hub = strip.session.hub();
    strip.players().setIsNeedPlayBack(false);
    strip.timeLine->playPauseButton()->click();
    EXPECT_TRUE(hub.isPlaying.value());
    EXPECT_TRUE(strip.players().isNeedPlayBack());
    EXPECT_TRUE(strip.timeLine->showsPauseImage());
    strip.timeLine->playPauseButton()->click();
    EXPECT_FALSE(hub.isPlaying.value());
    EXPECT_FALSE(strip.timeLine->showsPauseImage());
}

TEST(VideoTimeLine, NoVideoClearsTheCellsAndParksThePlayhead) {
    Strip strip(335);
    auto& hub = strip.session.hub();
    hub.startSpeedApplying = std::optional<double>(0.3);
    hub.startColorTimeLine = std::optional<double>(0.2);
    ASSERT_GT(strip.paintedCells(), 0);
    hub.startSpeedApplying = std::nullopt;
    hub.videoAsset = nullptr;
    EXPECT_EQ(strip.paintedCells(), 0);
    EXPECT_EQ(strip.timeLine->sliderRight()->constant(), 90);
    // Without a video nothing is painted at all.
    hub.startSpeedApplying = std::optional<double>(0.3);
    hub.startColorTimeLine = std::optional<double>(0.2);
    EXPECT_EQ(strip.paintedCells(), 0);
    hub.startSpeedApplying = std::nullopt;
}

}  // namespace
}  // namespace vantro
