/*
 * Checks the editing model on values built in memory: times, track segments, composition copies,
 * volume ramps and display sizes. Most tests make a composition, add a track, insert a range of a
 * source built by sourceTrack, and read back the segments that result. Each segment pairs a range
 * of the source with the range of the timeline it fills, and scaling or inserting must keep those
 * pairs consistent. Times are compared for exact equality where the model promises it, and as
 * doubles only where seconds are read out.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Media/Asset.h"
#include "Media/AudioMix.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"

namespace vantro {
namespace {

// A timescale of 600 holds these tests' times as whole ticks: 0.25 s is 150 ticks and a frame at
// 30 fps is 20.
MediaTime at600(double seconds) {
    return MediaTime::makeWithSeconds(seconds, 600);
}

// The media starts at zero and lasts the given seconds. Size and frame rate are filled in for
// sound too, so a test can't tell the types apart by them.
std::shared_ptr<const AssetTrack> sourceTrack(MediaType type, double seconds) {
    auto t = std::make_shared<AssetTrack>();
    t->assetURL = "/clips/source.mp4";
    t->trackID = type == MediaType::video ? 1 : 2;
    t->mediaType = type;
    t->naturalSize = {320, 180};
    t->timeRange = {MediaTime::zero(), at600(seconds)};
    t->nominalFrameRate = 30;
    return t;
}

TEST(MediaTime, ExactArithmeticAcrossTimescales) {
    MediaTime a = MediaTime::make(1, 3), b = MediaTime::make(1, 600);
    // 1/3 is 200/600, so the sum is exactly 201/600. Adding as doubles could only come close.
    EXPECT_EQ((a + b), MediaTime::make(201, 600));
    EXPECT_EQ((a - a), MediaTime::zero());
    // The two differ by 2/3000: cross-multiplied, 1000 against 1002.
    EXPECT_TRUE(MediaTime::make(1, 3) < MediaTime::make(334, 1000));
    EXPECT_EQ(MediaTime::makeWithSeconds(0.1, 600).value, 60);
    EXPECT_FALSE(MediaTime::makeWithSeconds(NAN, 600).isValid());
    EXPECT_DOUBLE_EQ(MediaTime::make(2400, 1000000000).seconds(), 2.4e-6);
}

TEST(CompositionTrack, ScalingTheWorkedExampleStretchesInPlace) {
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    ASSERT_TRUE(track->insertTimeRange({MediaTime::zero(), at600(3.0)},
                                       sourceTrack(MediaType::video, 3.0), MediaTime::zero()));
    // Slices 10…19 at 0.5: the range from 1.0 lasting 1.0 becomes 2.0.
    track->scaleTimeRange({at600(1.0), at600(1.0)}, at600(2.0));
    // One second stays, one becomes two, one stays: 4.0 s.
    EXPECT_EQ(c.duration(), at600(4.0));
    const auto& s = track->segments();
    ASSERT_EQ(s.size(), 3u);
    // All in seconds. The middle segment still covers 1 s of source but fills 2 s of timeline,
    // which pushes the last one from 2 to 3.
    struct Expect {
        double sourceStart, sourceDuration, targetStart, targetDuration;
    } expected[] = {{0, 1, 0, 1}, {1, 1, 1, 2}, {2, 1, 3, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(s[i].source.start.seconds(), expected[i].sourceStart) << i;
        EXPECT_DOUBLE_EQ(s[i].source.duration.seconds(), expected[i].sourceDuration) << i;
        EXPECT_DOUBLE_EQ(s[i].target.start.seconds(), expected[i].targetStart) << i;
        EXPECT_DOUBLE_EQ(s[i].target.duration.seconds(), expected[i].targetDuration) << i;
    }
}

TEST(CompositionTrack, AdjacentScalingsChainWithoutGaps) {
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::audio, 0);
    ASSERT_TRUE(track->insertTimeRange({MediaTime::zero(), at600(2.0)},
                                       sourceTrack(MediaType::audio, 2.0), MediaTime::zero()));
    track->scaleTimeRange({at600(0.0), at600(0.5)}, at600(1.0));   // 0.5×
    // Ranges refer to the timeline as it stands after the first call. Source time 0.5 now sits at
    // 1.0, so this range starts there.
    track->scaleTimeRange({at600(1.0), at600(0.5)}, at600(0.25));  // then 2×
    // 1.0 + 0.25 + the untouched last second of source.
    EXPECT_EQ(c.duration(), at600(2.25));
    const auto& s = track->segments();
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_EQ(s[i].target.start, s[i - 1].target.end());
    EXPECT_EQ(s[1].source.start, at600(0.5));
    EXPECT_EQ(s[1].target.duration, at600(0.25));
}

TEST(CompositionTrack, InsertionsAskingForMoreThanTheSourceTakeWhatItHolds) {
    MutableComposition c;
    auto music = c.addMutableTrack(MediaType::audio, 0);
    auto source = sourceTrack(MediaType::audio, 3.0);
    // Each call asks for 7 s and gets the 3 s the source has, so the next position is exactly the
    // end of the last piece.
    for (double p : {0.0, 3.0, 6.0}) {
        EXPECT_TRUE(music->insertTimeRange({MediaTime::zero(), at600(7.0)}, source, at600(p)));
    }
    ASSERT_EQ(music->segments().size(), 3u);
    EXPECT_EQ(music->segments()[2].target.start, at600(6.0));
    EXPECT_EQ(music->timeRange().end(), at600(9.0));
}

TEST(CompositionTrack, InsertionInsideMediaPushesTheRestBack) {
    MutableComposition c;
    auto t = c.addMutableTrack(MediaType::video, 0);
    auto source = sourceTrack(MediaType::video, 4.0);
    ASSERT_TRUE(t->insertTimeRange({MediaTime::zero(), at600(4.0)}, source, MediaTime::zero()));
    // Splits the 4 s segment at 2.0. Its second half keeps source start 2.0 but moves to 3.0,
    // giving 5.0 s in all.
    ASSERT_TRUE(t->insertTimeRange({MediaTime::zero(), at600(1.0)}, source, at600(2.0)));
    ASSERT_EQ(t->segments().size(), 3u);
    EXPECT_EQ(t->segments()[1].target.start, at600(2.0));
    EXPECT_EQ(t->segments()[2].source.start, at600(2.0));
    EXPECT_EQ(t->segments()[2].target.start, at600(3.0));
    EXPECT_EQ(t->timeRange().end(), at600(5.0));
}

TEST(CompositionTrack, InvalidInsertionsReportAnError) {
    MutableComposition c;
    auto t = c.addMutableTrack(MediaType::video, 0);
    auto video = sourceTrack(MediaType::video, 2.0);
    EXPECT_FALSE(t->insertTimeRange({MediaTime::zero(), at600(1)}, nullptr, MediaTime::zero()));
    EXPECT_FALSE(t->insertTimeRange({MediaTime::zero(), at600(1)}, sourceTrack(MediaType::audio, 2),
                                    MediaTime::zero()));
    EXPECT_FALSE(
        t->insertTimeRange({MediaTime::zero(), MediaTime::zero()}, video, MediaTime::zero()));
    // Starts past the source's 2 s, so unlike an overlong range there is nothing to shorten it to.
    EXPECT_FALSE(t->insertTimeRange({at600(5), at600(1)}, video, MediaTime::zero()));
    EXPECT_TRUE(t->segments().empty());
}

TEST(MutableComposition, TrackIdentifiersAndCopiesAreIndependent) {
    MutableComposition c;
    auto a = c.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    auto b = c.addMutableTrack(MediaType::video, a->trackID());  // taken: a new one
    EXPECT_NE(a->trackID(), b->trackID());
    ASSERT_TRUE(b->insertTimeRange({MediaTime::zero(), at600(2)}, sourceTrack(MediaType::video, 2),
                                   MediaTime::zero()));
    MutableComposition copy = c;
    // The pointer b edits the track inside c. The copy must own its own tracks, or it would grow
    // to 4 s as well.
    b->scaleTimeRange({MediaTime::zero(), at600(2)}, at600(4));
    EXPECT_EQ(copy.duration(), at600(2));
    EXPECT_EQ(c.duration(), at600(4));
    EXPECT_EQ(c.playbackDuration(), at600(4));
    EXPECT_EQ(c.naturalSize(), (Size{320, 180}));
}

TEST(AudioMix, RampsHoldTheirEndVolumeAndEqualVolumesAreConstant) {
    AudioMixInputParameters p(3);
    p.setVolumeRamp(0.25f, 0.25f, {MediaTime::zero(), at600(10)});
    EXPECT_FLOAT_EQ(p.volumeAt(at600(0)), 0.25f);
    EXPECT_FLOAT_EQ(p.volumeAt(at600(9.9)), 0.25f);
    EXPECT_FLOAT_EQ(p.volumeAt(at600(20)), 0.25f);
    AudioMixInputParameters fade(4);
    // The ramp runs from 2 s to 4 s, so 3 s is halfway, and 5 s lies past its end.
    fade.setVolumeRamp(1.0f, 0.0f, {at600(2), at600(2)});
    EXPECT_FLOAT_EQ(fade.volumeAt(at600(1)), 1.0f);
    EXPECT_FLOAT_EQ(fade.volumeAt(at600(3)), 0.5f);
    EXPECT_FLOAT_EQ(fade.volumeAt(at600(5)), 0.0f);
    AudioMix mix;
    mix.inputParameters = {p};
    EXPECT_FLOAT_EQ(mix.volumeAt(3, at600(1)), 0.25f);
    // Track 9 has no parameters in the mix and plays at full volume.
    EXPECT_FLOAT_EQ(mix.volumeAt(9, at600(1)), 1.0f);
}

TEST(Asset, DisplaySizeFollowsThePreferredTransform) {
    // A quarter turn swaps the sides; the half turn below leaves them as they are.
    EXPECT_EQ(displaySizeOf({1920, 1080}, {0, 1, -1, 0, 1080, 0}), (Size{1080, 1920}));
    EXPECT_EQ(displaySizeOf({1920, 1080}, {-1, 0, 0, -1, 1920, 1080}), (Size{1920, 1080}));
    Asset audioOnly("/a.m4a", at600(3), {sourceTrack(MediaType::audio, 3)}, std::nullopt);
    // The sound track carries a size of 320 by 180, yet without a video track the asset shows
    // none.
    EXPECT_EQ(audioOnly.displaySize(), (Size{0, 0}));
    EXPECT_EQ(audioOnly.firstTrack(MediaType::video), nullptr);
}

}  // namespace
}  // namespace vantro
