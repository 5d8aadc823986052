#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ExportTestsSupport.h"
#include "Media/ExportSession.h"
#include "Media/ExportSettings.h"
#include "Media/VideoComposition.h"
#include "SyncTestMedia.h"
#include "support/CompletionLatch.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using namespace vantro::testing;

struct PictureSizeCase {
    Size render, box;
    PictureSize expected;
};

TEST(ExportPictureSize, FitsTheBoxKeepsTheProportionsAndEvenSidesAndNeverEnlarges) {
    const PictureSizeCase cases[] = {
        {{3840, 2160}, {}, {3840, 2160}},            // no box: the render size
        {{3840, 2160}, {1920, 1080}, {1920, 1080}},  // 4K to 1080p
        {{2160, 3840}, {1080, 1920}, {1080, 1920}},  // upright
        {{7680, 4320}, {1920, 1080}, {1920, 1080}},  // 8K
        {{640, 360}, {1920, 1080}, {640, 360}},      // a box larger than the picture
        {{640, 360}, {480, 480}, {480, 270}},        // the narrower side decides
        {{321, 181}, {}, {320, 180}},                // odd: the last row and column go
        {{1920, 1080}, {1281, 721}, {1280, 720}},    // an odd box: within it, even
        {{1440, 1080}, {960, 720}, {960, 720}},      // 4:3
        {{1080, 1350}, {720, 900}, {720, 900}},      // 4:5
        {{3, 3}, {1, 1}, {2, 2}},                    // never below 2
    };
    for (const auto& c : cases) {
        const PictureSize got = exportPictureSize(c.render, c.box);
        EXPECT_EQ(got, c.expected)
            << c.render.width << "x" << c.render.height << " in " << c.box.width << "x"
            << c.box.height << " gave " << got.width << "x" << got.height;
        EXPECT_EQ(got.width % 2, 0);
        EXPECT_EQ(got.height % 2, 0);
    }
}

TEST(ExportContainers, EachIsFoundByItsFileTypeAndExtensionAndNothingElseIs) {
    for (const auto& c : kExportContainers) {
        EXPECT_EQ(exportContainerOfFileType(c.fileType), &c);
        EXPECT_EQ(exportContainerOfExtension(c.extension), &c);
    }
    EXPECT_EQ(exportContainerOfExtension("MP4"), exportContainerOfFileType(kAVFileTypeMPEG4));
    for (const char* other : {"mkv", "", ".mov", "mov4", "avi"})
        EXPECT_EQ(exportContainerOfExtension(other), nullptr) << other;
    EXPECT_EQ(exportContainerOfFileType("public.avi"), nullptr);
}

// A movie's frames as small grey pictures (the picture scaled to 32×18): the times of the first
// frame of each run of white frames at the movie's own rate.
std::vector<double> whiteFrameTimesAt(const TempDir& dir, const std::string& movie, int fps) {
    std::string raw = dir.file("small.gray");
    EXPECT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + movie +
                         "\" -vf scale=32:18 -f rawvideo -pix_fmt gray \"" + raw + "\""),
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t frame = 32 * 18;
    std::vector<double> times;
    bool previous = false;
    for (size_t f = 0; (f + 1) * frame <= bytes.size(); ++f) {
        const bool white = bytes[f * frame + frame / 2 + 16] > 128;
        if (white && !previous)
            times.push_back(static_cast<double>(f) / fps);
        previous = white;
    }
    return times;
}

struct VariantCase {
    const char* name;
    Size box;
    int frameRate;  // 0: the source's 30
    const char* fileType;
    ExportQuality quality;
    int width, height, fps;
    const char* brand;  // ffprobe's major_brand
};

void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportVariants : public ::testing::TestWithParam<VariantCase> {};

// Every combination gives its picture size, rate, container and codecs, lasts the clip's length to
// a frame, and keeps each beep with its white frame.
TEST_P(ExportVariants, GiveTheirSizeRateContainerAndCodecsWithSoundInStep) {
    const VariantCase& c = GetParam();
    constexpr int kSeconds = 3;
    TempDir dir;
    auto asset = Asset::assetWithURL(makeFlashBeepClip(dir, "beeps", kSeconds));
    MutableComposition composition;
    insertSource(composition, *asset);
    const std::string extension = exportContainerOfFileType(c.fileType)->extension;
    const std::string movie = dir.file(std::string("variant.") + extension);

    auto session = ExportSession::make(composition, kAVAssetExportPresetHighestQuality);
    ASSERT_TRUE(session);
    session->setOutputURL(movie);
    session->setOutputFileType(c.fileType);
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(VideoComposition::videoCompositionWithAsset(composition, nullptr));
    session->setVideoSettings({c.box, c.frameRate, c.quality});
    CompletionLatch done;
    session->exportAsynchronously(done.handler());
    ASSERT_TRUE(done.waitFor(std::chrono::seconds(120)));
    ASSERT_EQ(session->status(), ExportStatus::completed) << textOf(session->error());

    EXPECT_EQ(probe(movie, "stream=codec_name,profile,width,height,avg_frame_rate", "v:0"),
              "h264\nHigh\n" + std::to_string(c.width) + "\n" + std::to_string(c.height) + "\n" +
                  std::to_string(c.fps) + "/1");
    EXPECT_EQ(probe(movie, "stream=codec_name,channels", "a:0"), "aac\n2");
    EXPECT_EQ(probe(movie, "format_tags=major_brand"), c.brand);
    const auto atoms = topLevelAtoms(movie);
    EXPECT_LT(indexOf(atoms, "moov"), indexOf(atoms, "mdat")) << "the index comes first";
    EXPECT_EQ(std::atoi(probe(movie, "stream=nb_frames", "v:0").c_str()), kSeconds * c.fps);
    EXPECT_NEAR(std::atof(probe(movie, "stream=duration", "v:0").c_str()), kSeconds,
                1.0 / c.fps + 1e-6);

    // x264 writes its settings into the stream: the quality's CRF and preset are the ones used.
    std::ifstream in(movie, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const ExportEncoderSettings encoder = encoderSettingsOf(c.quality);
    EXPECT_NE(bytes.find(" crf=" + std::to_string(encoder.crf) + ".0 "), std::string::npos);

    const auto flashes = whiteFrameTimesAt(dir, movie, c.fps);
    const auto sound = decodedStereo(dir, movie);
    ASSERT_EQ(flashes.size(), static_cast<size_t>(kSeconds));
    for (int s = 0; s < kSeconds; ++s) {
        const double flash = flashes[static_cast<size_t>(s)];
        EXPECT_NEAR(flash, s, 1.0 / c.fps + 1e-6) << "white frame " << s;
        EXPECT_NEAR(onsetIn(sound, 2, flash - 0.1, flash + 0.1), flash, 0.010) << "beep " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportVariants,
                         ::testing::Values(VariantCase{"original_mov_high",
                                                       {},
                                                       0,
                                                       kAVFileTypeQuickTimeMovie,
                                                       ExportQuality::high,
                                                       320,
                                                       180,
                                                       30,
                                                       "qt  "},
                                           VariantCase{"half_60fps_mp4_standard",
                                                       {160, 90},
                                                       60,
                                                       kAVFileTypeMPEG4,
                                                       ExportQuality::standard,
                                                       160,
                                                       90,
                                                       60,
                                                       "isom"},
                                           VariantCase{"box_24fps_mov_best",
                                                       {240, 240},
                                                       24,
                                                       kAVFileTypeQuickTimeMovie,
                                                       ExportQuality::best,
                                                       240,
                                                       136,
                                                       24,
                                                       "qt  "},
                                           VariantCase{"original_60fps_mov_standard",
                                                       {},
                                                       60,
                                                       kAVFileTypeQuickTimeMovie,
                                                       ExportQuality::standard,
                                                       320,
                                                       180,
                                                       60,
                                                       "qt  "},
                                           VariantCase{"larger_box_30fps_mp4_best",
                                                       {1920, 1080},
                                                       30,
                                                       kAVFileTypeMPEG4,
                                                       ExportQuality::best,
                                                       320,
                                                       180,
                                                       30,
                                                       "isom"},
                                           VariantCase{"small_24fps_mp4_high",
                                                       {128, 72},
                                                       24,
                                                       kAVFileTypeMPEG4,
                                                       ExportQuality::high,
                                                       128,
                                                       72,
                                                       24,
                                                       "isom"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The qualities order the file sizes: the same picture is written smaller at standard and larger
// at best than at high.
TEST(ExportQualities, StandardIsSmallerAndBestLargerThanHigh) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 2.0, .audio = false}));
    MutableComposition composition;
    insertSource(composition, *asset);
    std::vector<uintmax_t> sizes;
    for (ExportQuality q : {ExportQuality::standard, ExportQuality::high, ExportQuality::best}) {
        const std::string movie = dir.file(std::string(nameOf(q)) + ".mov");
        auto session = ExportSession::make(composition, kAVAssetExportPresetHighestQuality);
        ASSERT_TRUE(session);
        session->setOutputURL(movie);
        session->setOutputFileType(kAVFileTypeQuickTimeMovie);
        session->setVideoSettings({{}, 0, q});
        CompletionLatch done;
        session->exportAsynchronously(done.handler());
        ASSERT_TRUE(done.waitFor(std::chrono::seconds(120)));
        ASSERT_EQ(session->status(), ExportStatus::completed) << textOf(session->error());
        sizes.push_back(std::filesystem::file_size(movie));
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_EQ(exportQualityNamed("High"), ExportQuality::high);
    EXPECT_EQ(exportQualityNamed("ultra"), std::nullopt);
}

// An odd-sized source that the fast path cannot take (4:4:4) exports at the even size below it,
// scaled down the same way.
TEST(ExportVariantsOddSource, AnOddSizedSourceGivesEvenSides) {
    TempDir dir;
    const std::string clip = dir.file("odd.mp4");
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                         "testsrc2=size=321x181:rate=30:duration=1 -c:v libx264 -preset ultrafast "
                         "-pix_fmt yuv444p \"" +
                         clip + "\""),
              0);
    auto asset = Asset::assetWithURL(clip);
    MutableComposition composition;
    insertSource(composition, *asset);
    for (const auto& [box, expected] :
         std::vector<std::pair<Size, std::string>>{{{}, "320\n180"}, {{161, 161}, "160\n90"}}) {
        const std::string movie = dir.file("odd-" + std::to_string(int(box.width)) + ".mp4");
        auto session = ExportSession::make(composition, kAVAssetExportPresetHighestQuality);
        ASSERT_TRUE(session);
        session->setOutputURL(movie);
        session->setOutputFileType(kAVFileTypeMPEG4);
        session->setVideoSettings({box, 0, ExportQuality::standard});
        CompletionLatch done;
        session->exportAsynchronously(done.handler());
        ASSERT_TRUE(done.waitFor(std::chrono::seconds(120)));
        ASSERT_EQ(session->status(), ExportStatus::completed) << textOf(session->error());
        EXPECT_EQ(probe(movie, "stream=width,height", "v:0"), expected);
    }
}

TEST(ExportVariantsRefused, AnUnknownFileTypeOrAnImpossibleRateFailsWithoutAFile) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeClip(dir, "clip", {.seconds = 1.0}));
    MutableComposition composition;
    insertSource(composition, *asset);
    struct Case {
        const char* fileType;
        int frameRate;
        const char* mentions;
    };
    for (const Case& c : {Case{"public.avi", 0, "file type"}, Case{kAVFileTypeMPEG4, -1, "frames"},
                          Case{kAVFileTypeMPEG4, 1000, "frames"}}) {
        const std::string movie = dir.file("refused.mp4");
        auto session = ExportSession::make(composition, kAVAssetExportPresetHighestQuality);
        ASSERT_TRUE(session);
        session->setOutputURL(movie);
        session->setOutputFileType(c.fileType);
        session->setVideoSettings({{}, c.frameRate, ExportQuality::high});
        CompletionLatch done;
        session->exportAsynchronously(done.handler());
        ASSERT_TRUE(done.waitFor(std::chrono::seconds(60)));
        EXPECT_EQ(session->status(), ExportStatus::failed);
        EXPECT_NE(textOf(session->error()).find(c.mentions), std::string::npos)
            << textOf(session->error());
        EXPECT_FALSE(std::filesystem::exists(movie));
    }
}

}  // namespace
}  // namespace vantro
