#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"
#include "Core/RedactorMediator.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModelImpl.h"
#include "Media/Asset.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

// The view model alone, without widgets: a hub, a main queue the test runs, real clips.
struct Thumbnails {
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<VideoTimeLineViewModelImpl> model;
    testing::TempDir dir;

    Thumbnails() {
        setMainQueue(queue);
        model = VideoTimeLineViewModelImpl::make(hub, nullptr, nullptr);
    }
    ~Thumbnails() {
        model.reset();
        setMainQueue(nullptr);
    }
    std::shared_ptr<Asset> clip(const char* name, int width, int height, double seconds) {
        testing::ClipOptions o;
        o.width = width;
        o.height = height;
        o.seconds = seconds;
        o.audio = false;
        o.keyframeInterval = 1;  // every picture can be grabbed where it is
        return Asset::assetWithURL(testing::makeClip(dir, name, o));
    }
    // Waits (bounded) until COUNT answers of the worker wait on the main queue, without running
    // them.
    bool answersWaiting(size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (queue->pendingCount() < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    const std::vector<QImage>& shown() { return model->timeLineImages().value(); }
};

bool allNull(const std::vector<QImage>& images) {
    for (const QImage& image : images) {
        if (!image.isNull())
            return false;
    }
    return true;
}

// The ten pictures come from the worker through the main queue, each fitted into 160 pixels in
// the clip's orientation, taken at tenths of the clip (so no two neighbours are the same picture).
TEST(VideoTimeLineViewModel, TenFittedThumbnailsArriveThroughTheMainQueue) {
    struct Case {
        const char* name;
        int width, height;
        double seconds;
        int longSide, shortSide;
    };
    for (const Case c :
         {Case{"wide", 320, 180, 2.0, 160, 90}, Case{"tall", 180, 320, 1.0, 160, 90}}) {
        SCOPED_TRACE(c.name);
        Thumbnails t;
        ASSERT_EQ(t.shown().size(), 10u);
        EXPECT_TRUE(allNull(t.shown()));
        t.hub->videoAsset = t.clip(c.name, c.width, c.height, c.seconds);
        ASSERT_TRUE(t.answersWaiting(1));
        EXPECT_TRUE(allNull(t.shown())) << "nothing is shown before the main queue runs";
        t.queue->runPending();
        ASSERT_EQ(t.shown().size(), 10u);
        for (size_t i = 0; i < 10; ++i) {
            const QImage& image = t.shown()[i];
            ASSERT_FALSE(image.isNull()) << i;
            EXPECT_EQ(std::max(image.width(), image.height()), c.longSide) << i;
            EXPECT_EQ(std::min(image.width(), image.height()), c.shortSide) << i;
            EXPECT_EQ(image.width() > image.height(), c.width > c.height) << i;
            if (i > 0) {
                EXPECT_NE(image, t.shown()[i - 1]) << "thumbnails " << i - 1 << " and " << i;
            }
        }
    }
}

// A newer video wins even over an older answer already waiting on the main queue; removing the
// video empties the strip at once and a late answer does not bring it back.
TEST(VideoTimeLineViewModel, OnlyTheCurrentVideosThumbnailsAreShown) {
    Thumbnails t;
    auto wide = t.clip("wide", 320, 180, 1.0);
    auto tall = t.clip("tall", 180, 320, 1.0);
    t.hub->videoAsset = wide;
    ASSERT_TRUE(t.answersWaiting(1));
    t.hub->videoAsset = tall;
    ASSERT_TRUE(t.answersWaiting(2));
    t.queue->runPending();
    for (const QImage& image : t.shown())
        EXPECT_GT(image.height(), image.width());

    t.hub->videoAsset = wide;
    ASSERT_TRUE(t.answersWaiting(1));
    t.hub->videoAsset = nullptr;
    EXPECT_TRUE(allNull(t.shown()));
    t.queue->runPending();
    EXPECT_TRUE(allNull(t.shown()));
}

}  // namespace
}  // namespace vantro
