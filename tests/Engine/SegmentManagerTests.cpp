/*
 * Drives the slice manager through loading, strokes and restores, and compares the committed
 * slices with the previewed ones. Assigning a video to the hub builds the slices. A press then
 * changes only the preview, and the release commits the range between the two positions to both
 * lists. Restores write straight to both. Most tests read the result back as a plain list of
 * speeds, one per slice.
 */
#include <gtest/gtest.h>

#include "Core/RedactorMediator.h"
#include "Effects/NoneEffect.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "EngineTestSupport.h"

namespace vantro {
namespace {

using testing::makeFakeAsset;

// Member order matters: members are initialised from top to bottom, and the undo manager needs the
// hub while the slice manager needs both.
struct Session {
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<UndoManager> undo = UndoManager::make(hub);
    std::shared_ptr<SegmentManagerImpl> segments = SegmentManagerImpl::make(hub, undo);

    // Goes through null first, so each load starts from the state without a video.
    void load(double seconds) {
        hub->videoAsset = nullptr;
        hub->videoAsset = makeFakeAsset(seconds);
    }
    // True reads the previewed slices, false the committed ones. They differ only between a press
    // and its release.
    std::vector<double> speeds(bool current) const {
        auto list = current ? segments->currentSegments() : segments->segments();
        std::vector<double> out;
        for (const auto& s : list->slices())
            out.push_back(s.speed);
        return out;
    }
};

// Both ends are inclusive. A last below first leaves every speed at 1.0, which is how (100, 0, -1,
// 1.0) describes an untouched video.
std::vector<double> speedsWith(int n, int first, int last, double v) {
    std::vector<double> out(static_cast<size_t>(n), 1.0);
    for (int i = first; i <= last; ++i)
        out[static_cast<size_t>(i)] = v;
    return out;
}

TEST(SegmentManager, StartsEmptyWithOneSliceCount) {
    Session s;
    EXPECT_TRUE(s.segments->segments()->empty());
    EXPECT_TRUE(s.segments->currentSegments()->empty());
    // The count reads 1 although both lists are empty, so it cannot serve as a list size or show
    // that a video is loaded.
    EXPECT_EQ(s.segments->segmentCount(), 1);
    EXPECT_EQ(s.segments->segmentDuration(), 0);
    EXPECT_FALSE(s.segments->isFilteringNow());
    ASSERT_NE(s.segments->applyingEffect(), nullptr);
    EXPECT_EQ(s.segments->applyingEffect()->imageSize(), (Size{0, 0}));
}

struct SliceCase {
    double seconds;
    int count;
    double duration;
};

class SliceCount : public ::testing::TestWithParam<SliceCase> {};

TEST_P(SliceCount, CutsTheVideoIntoTenthsSpreadingTheRemainder) {
    Session s;
    s.load(GetParam().seconds);
    EXPECT_EQ(s.segments->segmentCount(), GetParam().count);
    EXPECT_EQ(s.segments->segments()->count(), static_cast<size_t>(GetParam().count));
    EXPECT_EQ(s.segments->currentSegments()->count(), static_cast<size_t>(GetParam().count));
    EXPECT_NEAR(s.segments->segmentDuration(), GetParam().duration, 1e-9);
    for (const auto& slice : s.segments->segments()->slices()) {
        EXPECT_EQ(slice.speed, 1.0);
        ASSERT_NE(slice.effect, nullptr);
        EXPECT_EQ(slice.effect->imageSize(), (Size{320, 180}));
    }
}

INSTANTIATE_TEST_SUITE_P(Durations, SliceCount,
                         ::testing::Values(SliceCase{12.34, 123, 12.34 / 123},
                                           SliceCase{0.15, 1, 0.15},
                                           // shorter than a slice: one slice of the whole video
                                           SliceCase{0.05, 1, 0.05}, SliceCase{10.0, 100, 0.1}));

TEST(SegmentManager, EverySliceHasItsOwnNoneEffect) {
    Session s;
    s.load(1.0);
    auto list = s.segments->segments();
    // Compares pointers: two slices of a fresh video hold separate effect objects, though both are
    // of the same kind.
    EXPECT_NE((*list)[0].effect, (*list)[1].effect);
    EXPECT_NE(dynamic_cast<NoneEffect*>((*list)[0].effect.get()), nullptr);
    EXPECT_EQ(s.segments->applyingEffect()->imageSize(), (Size{320, 180}));
}

// The recorders receive a position and empty lists, but no timeline colours arrive in this test.
// Without that third part no snapshot is completed, so the values can still be read here.
TEST(SegmentManager, ZeroDurationLeavesListsEmptyAndStillPrimesTheRecorders) {
    Session s;
    s.hub->videoAsset = makeFakeAsset(0.0);
    EXPECT_TRUE(s.segments->segments()->empty());
    EXPECT_EQ(s.segments->segmentCount(), 1);
    auto& speed = *s.undo->speedStatePlayer();
    EXPECT_EQ(speed.sliderRelativePosition(), 0.0);
    ASSERT_TRUE(speed.speeds().has_value());
    EXPECT_TRUE(speed.speeds()->empty());
    ASSERT_TRUE(s.undo->effectStatePlayer()->effects().has_value());
}

TEST(SegmentManager, NoneClearsEverything) {
    Session s;
    s.load(10);
    // Leaves a stroke open, so that removing the video also has to drop the remembered press
    // index.
    s.segments->startApplyingSpeed(0.5, 0.5);
    s.hub->videoAsset = nullptr;
    EXPECT_TRUE(s.segments->segments()->empty());
    EXPECT_TRUE(s.segments->currentSegments()->empty());
    EXPECT_EQ(s.segments->segmentCount(), 1);
    EXPECT_EQ(s.segments->segmentDuration(), 0);
    EXPECT_EQ(s.segments->assetFrameSize(), (Size{0, 0}));
    EXPECT_FALSE(s.segments->startApplyingIndex().has_value());
}

TEST(SegmentManager, DisplaySizeFollowsTheRotation) {
    Session s;
    testing::FakeAssetOptions o;
    o.seconds = 1;
    // A quarter turn that swaps the axes, so the 320 by 180 frame is shown as 180 by 320.
    o.transform = {0, 1, -1, 0, 180, 0};
    s.hub->videoAsset = makeFakeAsset(o);
    EXPECT_EQ(s.segments->assetFrameSize(), (Size{180, 320}));
}

// A press does not know its release yet, so the preview covers everything from slice 50, which is
// 0.5 of 100, to slice 99.
TEST(SegmentManager, PressPreviewsToTheEndAndLeavesTheCommittedSlices) {
    Session s;
    s.load(10);
    s.segments->startApplyingSpeed(0.5, 0.5);
    EXPECT_EQ(s.speeds(true), speedsWith(100, 50, 99, 0.5));
    EXPECT_EQ(s.speeds(false), speedsWith(100, 0, -1, 1.0));
    EXPECT_EQ(s.segments->startApplyingIndex(), 50);
}

// Press and release are positions relative to the whole video, from 0 to 1. First and last are the
// slice indices expected to change, both inclusive.
struct StrokeCase {
    const char* name;
    double press;
    double release;
    int first;
    int last;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.name;
}

class StrokeRange : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeRange, CommitsThePlayedRange) {
    Session s;
    s.load(10);
    const auto& c = GetParam();
    s.segments->startApplyingSpeed(c.press, 0.5);
    s.segments->endApplyingSpeed(0.5, c.release);
    EXPECT_EQ(s.speeds(false), speedsWith(100, c.first, c.last, 0.5)) << c.name;
    EXPECT_EQ(s.speeds(true), s.speeds(false));
}

// A release behind the press commits to the end: 0.6 to 0.3 gives slices 60 to 99. A release at
// 0.0 does so even for a press at 0.0, whereas 0.55 and 0.559 both truncate to 55 and change one
// slice. Position 1.0 is limited to slice 99.
INSTANTIATE_TEST_SUITE_P(Strokes, StrokeRange,
                         ::testing::Values(StrokeCase{"forward", 0.5, 0.7, 50, 70},
                                           StrokeCase{"ran past the end", 0.9, 0.0, 90, 99},
                                           StrokeCase{"release before press", 0.6, 0.3, 60, 99},
                                           StrokeCase{"press and release at the start", 0.0, 0.0, 0,
                                                      99},
                                           StrokeCase{"same slice", 0.55, 0.559, 55, 55},
                                           StrokeCase{"end at one", 0.2, 1.0, 20, 99},
                                           StrokeCase{"press at one", 1.0, 1.0, 99, 99}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "same slice" becomes same_slice. The cast is needed
                             // because std::isalnum is undefined for negative char values.
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(SegmentManager, ReleaseWithoutPressChangesNothing) {
    Session s;
    s.load(10);
    // No press index is stored, so the release has no range to commit.
    s.segments->endApplyingSpeed(0.5, 0.7);
    EXPECT_EQ(s.speeds(false), speedsWith(100, 0, -1, 1.0));
}

TEST(SegmentManager, StrokesWithoutAVideoDoNothing) {
    Session s;
    s.segments->startApplyingSpeed(0.5, 0.5);
    s.segments->endApplyingSpeed(0.5, 0.7);
    s.segments->restoreSpeeds({2.0});
    EXPECT_TRUE(s.segments->segments()->empty());
}

TEST(SegmentManager, SpeedsAreStoredUnclamped) {
    Session s;
    s.load(1);
    s.segments->startApplyingSpeed(0.0, 7.25);
    // The release at 0.0 counts as running to the end, so all ten slices take the speed.
    s.segments->endApplyingSpeed(7.25, 0.0);
    EXPECT_EQ(s.speeds(false), std::vector<double>(10, 7.25));
}

// The checks compare pointers, not effect contents. The preview reaches slice 99 at the press, and
// the release at 0.4 narrows it to 30 to 40, so slice 41 must have its earlier effect again. After
// the commit both accessors return the same list object.
TEST(SegmentManager, EffectStrokeSharesOneInstanceAndSetsTheApplyingEffect) {
    Session s;
    s.load(10);
    auto effect = std::make_shared<NoneEffect>(320, 180);
    s.segments->startApplyingEffect(effect, 0.3);
    EXPECT_EQ(s.segments->applyingEffect(), effect);
    EXPECT_EQ((*s.segments->currentSegments())[99].effect, effect);
    EXPECT_NE((*s.segments->segments())[30].effect, effect);
    s.segments->endApplyingEffect(effect, 0.4);
    auto list = s.segments->segments();
    EXPECT_NE((*list)[29].effect, effect);
    for (int i = 30; i <= 40; ++i)
        EXPECT_EQ((*list)[static_cast<size_t>(i)].effect, effect);
    EXPECT_NE((*list)[41].effect, effect);
    EXPECT_EQ(list, s.segments->currentSegments());
}

TEST(SegmentManager, RestoresKeepTheSnapshotInstancesAndCommit) {
    Session s;
    s.load(1);
    std::vector<std::shared_ptr<EffectType>> effects;
    for (int i = 0; i < 10; ++i)
        effects.push_back(std::make_shared<NoneEffect>(320, 180));
    s.segments->restoreEffects(effects);
    // Runs after the effects are restored, so the checks below also show that restoring speeds
    // leaves the effects in place.
    s.segments->restoreSpeeds(std::vector<double>(10, 2.0));
    auto list = s.segments->segments();
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ((*list)[i].effect, effects[i]);
        EXPECT_EQ((*list)[i].speed, 2.0);
    }
    EXPECT_EQ(s.speeds(true), s.speeds(false));
}

TEST(SegmentManager, ARestoreWithAShortListChangesOnlyWhatItHas) {
    Session s;
    s.load(1);
    // Two values for ten slices: indices 0 and 1 change and the other eight keep their speed.
    s.segments->restoreSpeeds({0.5, 0.5});
    EXPECT_EQ(s.speeds(false), speedsWith(10, 0, 1, 0.5));
}

// The position is scaled by the count and cut down: 0.235 of 100 is 23.5, so 23. Results are
// limited to 0 and 99. NaN must be caught before the conversion, because turning it into an
// integer is undefined, and it maps to 0.
TEST(SegmentManager, SliceIndexTruncatesAndLimits) {
    EXPECT_EQ(SegmentManagerImpl::sliceIndex(100, 0.0), 0);
    EXPECT_EQ(SegmentManagerImpl::sliceIndex(100, 0.235), 23);
    EXPECT_EQ(SegmentManagerImpl::sliceIndex(100, 1.0), 99);
    EXPECT_EQ(SegmentManagerImpl::sliceIndex(100, 1.5), 99);
    EXPECT_EQ(SegmentManagerImpl::sliceIndex(100, -0.2), 0);
    EXPECT_EQ(SegmentManagerImpl::sliceIndex(100, std::nan("")), 0);
}

}  // namespace
}  // namespace vantro
