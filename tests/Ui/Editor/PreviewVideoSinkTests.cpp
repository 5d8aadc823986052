#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Flows/RedactorScreen/Views/Player/PreviewVideoSink.h"
#include "support/QtTestApp.h"

namespace vantro {
namespace {

std::shared_ptr<const PixelBuffer> frame(int width) {
    return PixelBuffer::make(width, 2);
}

TEST(PreviewVideoSinkTest, KeepsTheNewestFrameAndAsksForOneRepaintPerBurst) {
    test::qtTestApp();
    int repaints = 0;
    auto sink = std::make_shared<PreviewVideoSink>([&] { ++repaints; });
    sink->setRenderPixelSize(390, 219);
    EXPECT_EQ(sink->renderPixelSize(), (Size{390, 219}));
    // Three frames from the render thread before the main thread gets to run.
    std::thread render([&] {
        for (int w : {1, 2, 3})
            sink->present(frame(w), MediaTime::zero());
    });
    render.join();
    EXPECT_TRUE(test::waitUntil([&] { return repaints > 0; }));
    test::spinFor(20);
    EXPECT_EQ(repaints, 1);
    auto shown = sink->take();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 3);
    EXPECT_EQ(sink->presentedFrames(), 3);
    EXPECT_EQ(sink->replacedFrames(), 2);
    // Painted frames are not counted as replaced; a repaint without a new frame shows it again.
    sink->present(frame(4), MediaTime::zero());
    EXPECT_TRUE(test::waitUntil([&] { return repaints == 2; }));
    EXPECT_EQ(sink->take()->width, 4);
    EXPECT_EQ(sink->take()->width, 4);
    EXPECT_EQ(sink->replacedFrames(), 2);
    // Once the view is gone nothing is asked of it.
    sink->detach();
    sink->present(frame(5), MediaTime::zero());
    test::spinFor(30);
    EXPECT_EQ(repaints, 2);
}

// The latency the present stage leads by runs from present() until the picture has gone to the
// window system, not just until the paint starts; a picture shown very late is left out.
TEST(PreviewVideoSinkTest, LatencyRunsUntilThePictureIsShown) {
    test::qtTestApp();
    auto sink = std::make_shared<PreviewVideoSink>([] {});
    sink->present(frame(1), MediaTime::zero());
    ASSERT_TRUE(sink->take());
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
    sink->shown();
    const double latency = sink->displayLatencySeconds();
    EXPECT_GE(latency, 0.006);
    // Shown again without a new frame, or shown 120 ms after the frame: the figure stays.
    sink->shown();
    sink->present(frame(2), MediaTime::zero());
    ASSERT_TRUE(sink->take());
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    sink->shown();
    EXPECT_EQ(sink->displayLatencySeconds(), latency);
}

}  // namespace
}  // namespace vantro
