#include <gtest/gtest.h>

#include "Media/Asset.h"
#include "ReadTestMedia.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using testing::ClipOptions;
using testing::TempDir;

TEST(AssetProbe, ReadsTracksInFileOrderWithTheirProperties) {
    TempDir dir;
    std::string path = testing::makeClip(dir, "clip", ClipOptions{.seconds = 2.0});
    auto asset = Asset::assetWithURL(path);
    ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
    EXPECT_NEAR(asset->durationSeconds(), 2.0, 0.05);
    ASSERT_EQ(asset->tracks().size(), 2u);

    const AssetTrack& video = *asset->tracks()[0];
    // Track IDs count from 1 while stream indexes count from 0, so the two must not be swapped
    // when a track is looked up.
    EXPECT_EQ(video.trackID, 1);
    EXPECT_EQ(video.streamIndex, 0);
    EXPECT_EQ(video.assetURL, path);
    EXPECT_EQ(video.mediaType, MediaType::video);
    EXPECT_EQ(video.naturalSize, (Size{320, 180}));
    EXPECT_TRUE(video.preferredTransform.isIdentity());
    EXPECT_DOUBLE_EQ(video.nominalFrameRate, 30.0);
    EXPECT_EQ(video.timeRange.start, MediaTime::zero());
    EXPECT_NEAR(video.timeRange.duration.seconds(), 2.0, 0.01);

    const AssetTrack& audio = *asset->tracks()[1];
    EXPECT_EQ(audio.trackID, 2);
    EXPECT_EQ(audio.mediaType, MediaType::audio);
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channelCount, 2);
    EXPECT_NEAR(audio.timeRange.duration.seconds(), 2.0, 0.05);

    EXPECT_EQ(asset->displaySize(), (Size{320, 180}));
    EXPECT_EQ(asset->firstTrack(MediaType::audio)->trackID, 2);
}

// makeClip's rotate tag is turned into a display matrix by FFmpeg's command line, which reads
// "rotate" as counter-clockwise degrees; the phone's matrix is written into the file by hand.
struct OrientationCase {
    // Ends up in the generated test name, where GoogleTest allows only letters, digits and
    // underscores and requires each name to be unique in its suite.
    const char* name;
    int rotateTag;
    // When set, the matrix is patched into the finished clip, and the case leaves rotateTag at 0
    // so that only one source of rotation is present.
    bool phoneMatrix;
    AffineTransform expected;
    Size display;
};

class AssetOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(AssetOrientation, FollowsTheTrackMatrix) {
    const auto& c = GetParam();
    TempDir dir;
    std::string path = testing::makeClip(
        dir, "clip", ClipOptions{.seconds = 0.5, .audio = false, .rotation = c.rotateTag});
    if (c.phoneMatrix) {
        // These are a, b, c, d, tx, ty, the same six numbers the phonePortrait case expects back.
        // They send (x, y) to (180 - y, x).
        ASSERT_TRUE(testing::setTrackMatrix(path, 0, 1, -1, 0, 180, 0));
    }
    auto asset = Asset::assetWithURL(path);
    ASSERT_EQ(asset->tracks().size(), 1u) << testing::textOf(asset->error());
    // The comparison is exact, so the quarter turns must come back as whole numbers without
    // rounding residue.
    const auto& t = asset->tracks()[0]->preferredTransform;
    EXPECT_EQ(t, c.expected) << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " "
                             << t.ty;
    // The natural size stays as stored whatever the matrix says; only the display size swaps its
    // sides for a quarter turn.
    EXPECT_EQ(asset->tracks()[0]->naturalSize, (Size{320, 180}));
    EXPECT_EQ(asset->displaySize(), c.display);
}

// A point maps to (a*x + c*y + tx, b*x + d*y + ty). For tag90 that is (y, 320 - x): corner (0, 0)
// goes to (0, 320) and (320, 180) to (180, 0), so the picture fills 180 by 320 from the origin.
// The translation is what keeps the turned frame out of negative coordinates.
INSTANTIATE_TEST_SUITE_P(
    Matrices, AssetOrientation,
    ::testing::Values(OrientationCase{"none", 0, false, {1, 0, 0, 1, 0, 0}, {320, 180}},
                      OrientationCase{"tag90", 90, false, {0, -1, 1, 0, 0, 320}, {180, 320}},
                      OrientationCase{"tag180", 180, false, {-1, 0, 0, -1, 320, 180}, {320, 180}},
                      OrientationCase{"tag270", 270, false, {0, 1, -1, 0, 180, 0}, {180, 320}},
                      OrientationCase{"phonePortrait", 0, true, {0, 1, -1, 0, 180, 0}, {180, 320}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetProbe, AudioOnlyFileHasNoVideoTrack) {
    TempDir dir;
    std::string path = dir.file("tone.m4a");
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "sine=frequency=440:sample_rate=44100:duration=1 -c:a aac \"" +
                                  path + "\""),
              0);
    auto asset = Asset::assetWithURL(path);
    EXPECT_FALSE(asset->error()) << testing::textOf(asset->error());
    // A missing kind of track is reported as a null pointer and not as an error, so callers must
    // test the result before using it.
    EXPECT_EQ(asset->firstTrack(MediaType::video), nullptr);
    ASSERT_NE(asset->firstTrack(MediaType::audio), nullptr);
    EXPECT_EQ(asset->firstTrack(MediaType::audio)->sampleRate, 44100);
    EXPECT_EQ(asset->displaySize(), (Size{0, 0}));
    // AAC stores sound in blocks of 1024 samples, about 23 ms at 44100 Hz, so the length need not
    // be exactly one second.
    EXPECT_NEAR(asset->durationSeconds(), 1.0, 0.05);
}

TEST(AssetProbe, CoverArtOfAMusicFileIsNotVideo) {
    TempDir dir;
    std::string cover = dir.file("cover.png");
    std::string path = dir.file("song.mp3");
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "color=red:s=64x64 -frames:v 1 \"" +
                                  cover + "\""),
              0);
    // The cover goes in as a second stream that FFmpeg treats as video. The attached_pic
    // disposition is what marks it as artwork, and the probe has to leave such a stream out.
    ASSERT_EQ(testing::runCommand(
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -i \"" + cover +
                  "\" -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic \"" +
                  path + "\""),
              0);
    auto asset = Asset::assetWithURL(path);
    EXPECT_EQ(asset->firstTrack(MediaType::video), nullptr);
    EXPECT_NE(asset->firstTrack(MediaType::audio), nullptr);
    EXPECT_EQ(asset->displaySize(), (Size{0, 0}));
}

// Files that are no movie: nothing to edit, an error text that says why, and no crash.
enum class Why { cannotOpen, stillImage };

struct BadFileCase {
    const char* name;
    std::string (*make)(const TempDir&);
    Why why;
    MediaErrorKind kind;  // what a caller branches on: a file to fix, or one to replace
};

class AssetBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(AssetBadFile, GivesNoTracksAndAnError) {
    TempDir dir;
    std::string path = GetParam().make(dir);
    auto asset = Asset::assetWithURL(path);
    EXPECT_TRUE(asset->tracks().empty());
    EXPECT_EQ(asset->duration(), MediaTime::zero());
    const std::string text = testing::textOf(asset->error());
    if (GetParam().why == Why::stillImage)
        EXPECT_EQ(text, path + " is a still image, not a movie");
    else
        EXPECT_EQ(text.rfind("cannot open " + path + ": ", 0), 0u) << text;
    ASSERT_TRUE(asset->error());
    EXPECT_EQ(describe(asset->error()->kind()), std::string(describe(GetParam().kind)));
    EXPECT_EQ(asset->url(), path);
    EXPECT_EQ(asset->displaySize(), (Size{0, 0}));
}

// FFmpeg picks the picture format from the extension in name, so the same call makes a PNG or a
// JPEG.
std::string makeStill(const TempDir& dir, const std::string& name) {
    std::string path = dir.file(name);
    testing::runCommand(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=320x180 "
        "-frames:v 1 \"" +
        path + "\"");
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AssetBadFile,
    ::testing::Values(
        BadFileCase{"text", [](const TempDir& d) { return testing::makeTextFile(d, "a.mp4"); },
                    Why::cannotOpen, MediaErrorKind::decode},
        BadFileCase{"empty", [](const TempDir& d) { return testing::makeTextFile(d, "e.mp4", 0); },
                    Why::cannotOpen, MediaErrorKind::decode},
        BadFileCase{"missing", [](const TempDir& d) { return d.file("nothing.mov"); },
                    Why::cannotOpen, MediaErrorKind::io},
        BadFileCase{"truncated",
                    [](const TempDir& d) {
                        std::string clip = testing::makeClip(d, "clip", {.seconds = 1.0});
                        return testing::truncatedCopy(clip, d.file("cut.mp4"), 0.5);
                    },
                    Why::cannotOpen, MediaErrorKind::decode},
        BadFileCase{"png", [](const TempDir& d) { return makeStill(d, "still.png"); },
                    Why::stillImage, MediaErrorKind::unsupported},
        BadFileCase{"jpeg", [](const TempDir& d) { return makeStill(d, "still.jpg"); },
                    Why::stillImage, MediaErrorKind::unsupported},
        BadFileCase{"pngNamedLikeAMovie",
                    [](const TempDir& d) {
                        std::string png = makeStill(d, "s.png");
                        std::string mov = d.file("s.mov");
                        std::rename(png.c_str(), mov.c_str());
                        return mov;
                    },
                    Why::stillImage, MediaErrorKind::unsupported}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantro
