#include <gtest/gtest.h>

#include <functional>

#include "Media/Asset.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MutableComposition.h"
#include "ReadTestMedia.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using testing::IndexClipOptions;
using testing::TempDir;

// With 600 units to the second, a 1/30 s frame is 20 units and a 0.1 s slice is 60, so both are
// whole numbers.
MediaTime at600(double seconds) {
    return MediaTime::makeWithSeconds(seconds, 600);
}

// The source video on one composition track, as the composition builder lays it.
MutableComposition compositionOf(const std::shared_ptr<Asset>& asset) {
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    auto source = asset->firstTrack(MediaType::video);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion can only be used in a function
    // returning void. Without a source track the failure is recorded and the composition comes
    // back with its video track empty.
    EXPECT_NE(source, nullptr) << testing::textOf(asset->error());
    if (source) {
        EXPECT_TRUE(track->insertTimeRange({MediaTime::zero(), asset->duration()}, source,
                                           MediaTime::zero()));
        track->setPreferredTransform(source->preferredTransform);
    }
    return c;
}

// The two vectors run in parallel: entry i of each belongs to output frame i.
struct ReadResult {
    std::vector<int> sourceFrames;
    std::vector<MediaTime> outputTimes;
    std::string error;
};

ReadResult readAll(CompositionVideoReader& reader) {
    ReadResult r;
    while (auto f = reader.nextFrame()) {
        // A frame without a bitmap is recorded as -1, so it shows up as a wrong index and not as a
        // crash.
        r.sourceFrames.push_back(testing::frameIndexOf(f->pixels.get()));
        r.outputTimes.push_back(f->outputTime);
        // Bounds a reader that never reports its end; the longest result expected from this helper
        // is 120 frames.
        if (r.sourceFrames.size() > 10000)
            break;
    }
    // Read after the loop, since a failure while reading may be what ended it.
    r.error = testing::textOf(reader.error());
    return r;
}

// Gives each test its own clip and asset. Members are destroyed in reverse order, so the fixture
// lets go of asset_ before dir_ goes.
class ReadCompositionVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        // 3 s at 30 fps, a keyframe every half second, B-frames: 30 slices of 0.1 s.
        path_ = testing::makeIndexClip(dir_, "index", IndexClipOptions{.frames = 90});
        asset_ = Asset::assetWithURL(path_);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use asset_
        // without checking it again.
        ASSERT_FALSE(asset_->error()) << testing::textOf(asset_->error());
    }
    TempDir dir_;
    std::string path_;
    std::shared_ptr<Asset> asset_;
};

TEST_F(ReadCompositionVideo, UnscaledCompositionShowsEverySourceFrameOnce) {
    auto reader = CompositionVideoReader::make(compositionOf(asset_), MediaTime::make(1, 30));
    EXPECT_EQ(reader->duration().seconds(), 3.0);
    ReadResult r = readAll(*reader);
    EXPECT_EQ(r.error, "");
    // Fatal, because the loop below indexes the vectors up to 89.
    ASSERT_EQ(r.sourceFrames.size(), 90u);
    for (int i = 0; i < 90; ++i) {
        EXPECT_EQ(r.sourceFrames[i], i) << "output frame " << i;
        EXPECT_EQ(r.outputTimes[i], MediaTime::make(i, 30));
    }
}

// Slices 10…19 at half speed: the range from 1.0 s lasting 1.0 s is stretched to 2.0 s, so the
// output lasts 4.0 s; at output time t the source time is t below 1 s, 1 + (t − 1) / 2 up to 3 s
// and t − 1 after.
TEST_F(ReadCompositionVideo, SlowedRunRepeatsFramesAndTheRestFollows) {
    MutableComposition c = compositionOf(asset_);
    c.tracks()[0]->scaleTimeRange({at600(1.0), at600(1.0)}, at600(2.0));
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    EXPECT_EQ(reader->duration(), MediaTime::make(4, 1));
    ReadResult r = readAll(*reader);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.sourceFrames.size(), 120u);
    for (int i = 0; i < 120; ++i) {
        // Integer division makes each source frame of the slowed run appear twice: outputs 30 and
        // 31 both show frame 30, and output 89 shows 59. Output 90 then shows 60, so nothing is
        // lost or repeated at the seam.
        int expected = i < 30 ? i : (i < 90 ? 30 + (i - 30) / 2 : i - 30);
        EXPECT_EQ(r.sourceFrames[i], expected) << "output frame " << i;
    }
}

// Three seconds squeezed into one: output i lies at i/30 s and shows the source at 3i/30 s, so the
// last output, 29, shows frame 87.
TEST_F(ReadCompositionVideo, FastRunSkipsFrames) {
    MutableComposition c = compositionOf(asset_);
    c.tracks()[0]->scaleTimeRange({at600(0), at600(3.0)}, at600(1.0));
    // The temporary reader lives until the end of this full expression, which is long enough for
    // readAll to finish with it.
    ReadResult r = readAll(*CompositionVideoReader::make(c, MediaTime::make(1, 30)));
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.sourceFrames.size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(r.sourceFrames[i], 3 * i) << "output frame " << i;
}

TEST_F(ReadCompositionVideo, RepeatedSourceFrameSharesItsBitmap) {
    MutableComposition c = compositionOf(asset_);
    c.tracks()[0]->scaleTimeRange({at600(0), at600(3.0)}, at600(12.0));  // quarter speed
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    // Declarators are evaluated from left to right, so these are outputs 0 to 4 in order. At
    // quarter speed the first four show source frame 0 and the fifth shows frame 1.
    auto a = reader->nextFrame(), b = reader->nextFrame(), d = reader->nextFrame();
    auto e = reader->nextFrame(), f = reader->nextFrame();
    ASSERT_TRUE(a && b && d && e && f);
    // Compares pointers, not pixels: a repeated frame must hand out the very same bitmap. As a is
    // still held, its address cannot be reused for the bitmap in f, which keeps the inequality
    // below meaningful.
    EXPECT_EQ(a->pixels, b->pixels);
    EXPECT_EQ(a->pixels, e->pixels);
    EXPECT_NE(a->pixels, f->pixels);
    EXPECT_EQ(testing::frameIndexOf(f->pixels.get()), 1);
}

// Seeking lands on the first output frame at or after the requested time. 0.51 s is 15.3 frames,
// so reading resumes at frame 16; 2 s is output 60, inside the slowed run, which shows source
// frame 30 + 30 / 2 = 45.
TEST_F(ReadCompositionVideo, SeeksExactlyForwardAndBack) {
    MutableComposition c = compositionOf(asset_);
    c.tracks()[0]->scaleTimeRange({at600(1.0), at600(1.0)}, at600(2.0));
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    struct Step {
        MediaTime seekTo;
        MediaTime firstOutput;
        int sourceFrame;
    };
    // Into the slowed run, past it, back to the start, between two frames, then the end.
    const Step steps[] = {{MediaTime::make(2, 1), MediaTime::make(60, 30), 45},
                          {MediaTime::make(7, 2), MediaTime::make(105, 30), 75},
                          {MediaTime::make(1, 2), MediaTime::make(15, 30), 15},
                          {MediaTime::make(51, 100), MediaTime::make(16, 30), 16},
                          {MediaTime::make(0, 1), MediaTime::make(0, 30), 0}};
    // One reader serves all steps, so each seek starts from the state the previous one left,
    // backward jumps included.
    for (const auto& s : steps) {
        ASSERT_TRUE(reader->seek(s.seekTo));
        auto f = reader->nextFrame();
        ASSERT_TRUE(f) << s.seekTo.description() << ": " << testing::textOf(reader->error());
        EXPECT_EQ(f->outputTime, s.firstOutput);
        EXPECT_EQ(testing::frameIndexOf(f->pixels.get()), s.sourceFrame) << s.seekTo.description();
        // The second frame shows that reading carries on from the new position, one output step
        // later.
        auto g = reader->nextFrame();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->outputTime, s.firstOutput + MediaTime::make(1, 30));
    }
    // The output lasts exactly 4 s, so this seek succeeds but leaves no frame to read, and that
    // counts as a normal end without an error.
    ASSERT_TRUE(reader->seek(MediaTime::make(4, 1)));
    EXPECT_FALSE(reader->nextFrame());
    EXPECT_FALSE(reader->error()) << testing::textOf(reader->error());
}

TEST_F(ReadCompositionVideo, FramesCarryTheTrackTransformAndFitTheMaximumSize) {
    MutableComposition c = compositionOf(asset_);
    AffineTransform portrait{0, 1, -1, 0, 64, 0};
    c.tracks()[0]->setPreferredTransform(portrait);
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    // The limit is a box to fit into, not a size to fill: the 64×64 picture becomes 16×16, keeping
    // its proportions, although 32 rows are allowed.
    reader->setMaximumSize({16, 32});
    auto f = reader->nextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->preferredTransform, portrait);
    EXPECT_EQ(f->pixels->width, 16);
    EXPECT_EQ(f->pixels->height, 16);
    EXPECT_EQ(testing::frameIndexOf(f->pixels.get()), 0);
}

TEST(ReadCompositionVideoErrors, TruncatedFileEndsReadingWithAReason) {
    TempDir dir;
    // With faststart the movie's index sits before the media data, so it survives the cut and the
    // file still opens; otherwise it would be at the end and lost.
    std::string path = testing::makeIndexClip(
        dir, "index",
        IndexClipOptions{.frames = 90, .width = 160, .height = 90, .faststart = true});
    std::string cut = testing::truncatedCopy(path, dir.file("cut.mp4"), 0.5);
    auto asset = Asset::assetWithURL(cut);
    ASSERT_NE(asset->firstTrack(MediaType::video), nullptr) << testing::textOf(asset->error());
    auto reader = CompositionVideoReader::make(compositionOf(asset), MediaTime::make(1, 30));
    ReadResult r = readAll(*reader);
    // Half the bytes is not exactly half the frames, so the bounds are loose: some frames must
    // come out, but clearly fewer than 90.
    EXPECT_GT(r.sourceFrames.size(), 10u);
    EXPECT_LT(r.sourceFrames.size(), 85u);
    // rfind from position 0 that returns 0 means the text starts with this phrase.
    EXPECT_EQ(r.error.rfind("the video stops at ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("the file is damaged or incomplete"), std::string::npos) << r.error;
    // Whatever was delivered before the damage must be an unbroken run from frame 0.
    for (size_t i = 0; i < r.sourceFrames.size(); ++i)
        EXPECT_EQ(r.sourceFrames[i], static_cast<int>(i));
    // A reader that has failed stays ended when asked again.
    EXPECT_FALSE(reader->nextFrame());
}

// An audio track alone leaves nothing to show, and unlike reading past the end this is reported as
// an error.
TEST(ReadCompositionVideoErrors, CompositionWithoutVideoGivesNothing) {
    MutableComposition c;
    c.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    EXPECT_FALSE(reader->nextFrame());
    EXPECT_TRUE(reader->error());
}

TEST(ReadCompositionVideoErrors, MissingSourceFileIsReported) {
    TempDir dir;
    std::string path = testing::makeIndexClip(dir, "index", IndexClipOptions{.frames = 30});
    auto asset = Asset::assetWithURL(path);
    MutableComposition c = compositionOf(asset);
    // Removed only after the asset and composition are built, so the loss has to be noticed by the
    // reader.
    std::filesystem::remove(path);
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    EXPECT_FALSE(reader->nextFrame());
    // The message must name the file: "index" is part of index.mp4.
    EXPECT_NE(testing::textOf(reader->error()).find("index"), std::string::npos)
        << testing::textOf(reader->error());
}

// A seek far from where the reader is: the keyframe on the way at once, then the exact frame
// decoded on from it; nothing first where the exact frame is near at hand.
TEST_F(ReadCompositionVideo, ASeekFarAwayOffersTheKeyframeOnTheWayThenTheExactFrame) {
    auto reader = CompositionVideoReader::make(compositionOf(asset_), MediaTime::make(1, 30));
    struct Step {
        int seekTo;
        int keyframeFirst;  // -1: none offered
    };
    // Keyframes every 15 frames. From the start, 50 is three keyframes on (45 first); 52 right
    // after 50 is at hand; back to 20 means seeking to the keyframe at 15.
    for (const Step& step : {Step{50, 45}, Step{52, -1}, Step{20, 15}, Step{21, -1}}) {
        SCOPED_TRACE(step.seekTo);
        ASSERT_TRUE(reader->seek(MediaTime::make(step.seekTo, 30)));
        auto keyframe = reader->keyframeOnTheWay();
        EXPECT_EQ(keyframe ? testing::frameIndexOf(keyframe->pixels.get()) : -1,
                  step.keyframeFirst);
        if (keyframe) {
            EXPECT_EQ(keyframe->outputTime, MediaTime::make(step.seekTo, 30))
                << "shown for the time asked for";
        }
        auto exact = reader->nextFrame();
        ASSERT_TRUE(exact) << testing::textOf(reader->error());
        EXPECT_EQ(testing::frameIndexOf(exact->pixels.get()), step.seekTo);
    }
}

TEST_F(ReadCompositionVideo, AnInterruptedReadStopsAsCancelledAndTheNextSeekReadsAgain) {
    auto reader = CompositionVideoReader::make(compositionOf(asset_), MediaTime::make(1, 30));
    bool stop = true;
    reader->setInterruption([&stop] { return stop; });
    ASSERT_TRUE(reader->seek(MediaTime::make(80, 30)));
    EXPECT_FALSE(reader->nextFrame());
    ASSERT_TRUE(reader->error());
    EXPECT_EQ(reader->error()->kind(), MediaErrorKind::cancelled);

    stop = false;
    ASSERT_TRUE(reader->seek(MediaTime::make(80, 30)));
    auto exact = reader->nextFrame();
    ASSERT_TRUE(exact) << testing::textOf(reader->error());
    EXPECT_EQ(testing::frameIndexOf(exact->pixels.get()), 80);
}

}  // namespace
}  // namespace vantro
