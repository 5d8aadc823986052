#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Media/Asset.h"
#include "Media/ffmpeg/FFmpegPictureBudget.h"
#include "ReadTestMedia.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using testing::ClipOptions;
using testing::TempDir;

TEST(PictureLimit, RefusesWhatTheRendererOrTheMemoryCannotHoldAndNamesTheSize) {
    struct Case {
        int width, height;
        int64_t memory;
        const char* mentions;  // nullptr: accepted
    };
    constexpr int64_t GB = 1000000000;
    const Case cases[] = {
        {320, 180, 1 * GB, nullptr},
        {3840, 2160, 8 * GB, nullptr},
        {8192, 8192, 64 * GB, nullptr},  // exactly the renderer's limit
        {8193, 8192, 64 * GB, "8193×8192 pixels, more than"},
        {16000, 16000, 64 * GB, "16000×16000 pixels, more than"},
        {7680, 4320, 2 * GB, "7680×4320 pixels, too large to edit in this machine's 2.0 GB"},
        {1920, 1080, 0, nullptr},  // memory unknown: only the renderer's limit
    };
    for (const Case& c : cases) {
        const auto why = ff::pictureRefusal(c.width, c.height, c.memory);
        if (!c.mentions) {
            EXPECT_FALSE(why) << c.width << "x" << c.height << ": " << why.value_or("");
            continue;
        }
        ASSERT_TRUE(why) << c.width << "x" << c.height;
        EXPECT_NE(why->find(c.mentions), std::string::npos) << *why;
    }
}

TEST(AssetProbe, AFileWhosePictureIsTooLargeIsRefusedAtOpen) {
    TempDir dir;
    // A header is all it takes: the picture is never decoded.
    const std::string path = dir.file("huge.y4m");
    std::ofstream(path, std::ios::binary)
        << "YUV4MPEG2 W16000 H16000 F30:1 Ip A1:1 C420jpeg\nFRAME\n"
        << std::string(4096, '\x80');
    auto asset = Asset::assetWithURL(path);
    ASSERT_TRUE(asset->error());
    EXPECT_NE(testing::textOf(asset->error()).find("16000×16000"), std::string::npos)
        << testing::textOf(asset->error());
    EXPECT_TRUE(asset->tracks().empty());
}

// Matroska keeps its length as a float in the segment info (element 0x4489, 8 bytes): the test
// makes it claim ten hours for a two-second clip.
void claimDuration(const std::string& path, double milliseconds) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = bytes.find("\x44\x89\x88");
    ASSERT_NE(at, std::string::npos);
    uint64_t bits = 0;
    std::memcpy(&bits, &milliseconds, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes[at + 3 + static_cast<size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(AssetProbe, AHeaderThatClaimsMoreThanTheFileHoldsGivesTheRealDuration) {
    TempDir dir;
    const std::string lying = testing::makeClip(dir, "lying", ClipOptions{.container = "mkv"});
    claimDuration(lying, 36000000.0);
    const std::string honest = testing::makeClip(dir, "honest", ClipOptions{.container = "mkv"});
    for (const auto& path : {lying, honest}) {
        auto asset = Asset::assetWithURL(path);
        ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
        EXPECT_NEAR(asset->durationSeconds(), 2.0, 0.1) << path;
        for (const auto& track : asset->tracks())
            EXPECT_NEAR(track->timeRange.duration.seconds(), 2.0, 0.1) << path;
    }
}

}  // namespace
}  // namespace vantro
