// The codecs as the editor has them: a module opened while the program runs. This program links
// the media classes without the codecs, as the editor does.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Media/Asset.h"
#include "Media/ImageGenerator.h"
#include "Media/MediaBackend.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

bool codecLibrariesMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libavcodec") != std::string::npos)
            return true;
    return false;
}

TEST(CodecsModule, AVideoAskedForOnAnotherThreadWaitsForThePreloadAndThenOpens) {
    ASSERT_FALSE(MediaBackend::linked());
    EXPECT_FALSE(codecLibrariesMapped()) << "nothing of the codecs before they are asked for";
    testing::TempDir dir;
    const std::string clip = testing::makeClip(dir, "clip", {.seconds = 1, .audio = false});
    MediaBackend::useModule(VANTRO_CODECS_MODULE_PATH);

    std::atomic<bool> opened = false;
    std::shared_ptr<Asset> asset;
    std::thread worker([&] {
        asset = Asset::assetWithURL(clip);
        opened = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(opened) << "the worker waits for the preload instead of loading on its own";
    EXPECT_FALSE(codecLibrariesMapped());

    MediaBackend::preload();
    worker.join();
    ASSERT_TRUE(asset);
    EXPECT_FALSE(asset->error()) << asset->error()->message();
    EXPECT_TRUE(asset->firstTrack(MediaType::video));
    EXPECT_TRUE(codecLibrariesMapped());
    EXPECT_FALSE(MediaBackend::moduleError());

    // The module's other factories answer too: a picture of the clip's first frame.
    auto generator = ImageGenerator::make(asset);
    ASSERT_TRUE(generator);
    auto pixels = generator->copyPixels(MediaTime::zero(), nullptr);
    ASSERT_TRUE(pixels) << pixels.error().message();
    EXPECT_EQ((*pixels)->width, 320);
}

TEST(CodecsModule, AModuleThatCannotBeLoadedFailsEveryVideoWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded yet
    EXPECT_EXIT(
        {
            MediaBackend::useModule("/nonexistent/libvantro_codecs.so");
            MediaBackend::preload();
            auto asset = Asset::assetWithURL("/nonexistent/clip.mp4");
            const bool said =
                asset && asset->error() &&
                asset->error()->message().find("codecs are not available") != std::string::npos &&
                asset->error()->message().find("/nonexistent/libvantro_codecs.so") !=
                    std::string::npos &&
                MediaBackend::moduleError().has_value();
            std::exit(said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "could not be loaded");
}

}  // namespace
}  // namespace vantro
