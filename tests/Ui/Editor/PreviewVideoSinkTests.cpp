#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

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

// The frame reaches the view in the window's order, premultiplied, as QImage paints it without a
// conversion: an opaque pixel keeps its colour, a translucent one is scaled by its alpha.
TEST(PreviewVideoSinkTest, FramesArePaintedAsPremultipliedBgra) {
    test::qtTestApp();
    auto sink = std::make_shared<PreviewVideoSink>([] {});
    auto rgba = PixelBuffer::make(2, 1);
    const uint8_t pixels[] = {200, 100, 50, 255, 200, 100, 50, 128};
    std::copy(std::begin(pixels), std::end(pixels), rgba->data.begin());
    sink->present(rgba, MediaTime::zero());
    const auto shown = sink->take();
    ASSERT_TRUE(shown);
    const QImage image(shown->data.data(), shown->width, shown->height, shown->stride,
                       QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 100, 50, 255));
    const QColor half = image.pixelColor(1, 0);
    EXPECT_EQ(half.alpha(), 128);
    EXPECT_NEAR(half.red(), 200, 1);
    EXPECT_NEAR(half.green(), 100, 1);
    EXPECT_NEAR(half.blue(), 50, 1);
    // Premultiplied bytes, blue first.
    EXPECT_EQ((std::vector<int>(shown->data.begin(), shown->data.end())),
              (std::vector<int>{50, 100, 200, 255, 25, 50, 100, 128}));
}

}  // namespace
}  // namespace vantro
