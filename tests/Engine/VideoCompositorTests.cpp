#include <gtest/gtest.h>

#include <filesystem>

#include "Core/RedactorMediator.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositorImpl.h"
#include "EngineFakes.h"
#include "EngineTestSupport.h"
#include "Media/CompositionAudioReader.h"
#include "support/MediaErrorText.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using testing::CountingEffect;

// One track segment in seconds. Target is its place on the composition's timeline, source the part
// of the media it plays; different durations mean the segment is scaled.
struct Piece {
    double targetStart, targetDuration, sourceStart, sourceDuration;
};

std::vector<Piece> pieces(const CompositionTrack& track) {
    std::vector<Piece> out;
    for (const auto& s : track.segments())
        out.push_back({s.target.start.seconds(), s.target.duration.seconds(),
                       s.source.start.seconds(), s.source.duration.seconds()});
    return out;
}

void expectPieces(const CompositionTrack& track, const std::vector<Piece>& want) {
    auto got = pieces(track);
    // A fatal check only leaves this helper, which is enough to keep the loop from indexing past a
    // shorter list. The calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // A millisecond of tolerance, because the times pass through integer timescales.
        EXPECT_NEAR(got[i].targetStart, want[i].targetStart, 1e-3) << i;
        EXPECT_NEAR(got[i].targetDuration, want[i].targetDuration, 1e-3) << i;
        EXPECT_NEAR(got[i].sourceStart, want[i].sourceStart, 1e-3) << i;
        EXPECT_NEAR(got[i].sourceDuration, want[i].sourceDuration, 1e-3) << i;
    }
}

// Built from top to bottom: the compositor needs the slice manager and the hub, so it comes last.
struct Session {
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<UndoManager> undo = UndoManager::make(hub);
    std::shared_ptr<SegmentManagerImpl> segments = SegmentManagerImpl::make(hub, undo);
    std::shared_ptr<VideoCompositorImpl> compositor = VideoCompositorImpl::make(segments, hub);
    std::shared_ptr<Asset> asset;

    // The asset is kept because makePlayerItem has to be given the same one the hub holds.
    explicit Session(double seconds, bool audio = true) {
        asset = testing::makeFakeAsset(seconds, audio);
        hub->videoAsset = asset;
    }
    // Takes pairs of slice index and speed. Slices not named go back to 1.0, so a second call
    // replaces the earlier speeds instead of adding to them.
    void speeds(std::vector<std::pair<int, double>> runs) {
        std::vector<double> v(segments->segments()->count(), 1.0);
        for (auto [i, s] : runs)
            v[static_cast<size_t>(i)] = s;
        segments->restoreSpeeds(v);
    }
    // Both slice indices are inclusive.
    void slowRun(int first, int last, double speed) {
        std::vector<std::pair<int, double>> runs;
        for (int i = first; i <= last; ++i)
            runs.push_back({i, speed});
        speeds(runs);
    }
};

TEST(VideoCompositor, WithoutSpeedChangesTheCompositionIsTheSource) {
    Session s(3.0);
    auto item = s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->mediaType(), MediaType::audio);
    EXPECT_EQ(tracks[1]->mediaType(), MediaType::video);
    expectPieces(*tracks[1], {{0, 3, 0, 3}});
    EXPECT_EQ(s.compositor->currentPlayerItem(), item);
    EXPECT_EQ(item->videoComposition(), s.compositor->videoComposition());
}

TEST(VideoCompositor, ARunOfSlowSlicesIsScaledInPlace) {
    Session s(3.0);  // N = 30, d = 0.1
    s.slowRun(10, 19, 0.5);
    s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    // Source second 1 to 2 takes 2 s at half speed, so the tail moves from 2 to 3 and the total is
    // 4 s. Sound and picture must be cut alike or they would drift apart.
    for (const auto& track : tracks)
        expectPieces(*track, {{0, 1, 0, 1}, {1, 2, 1, 1}, {3, 1, 2, 1}});
    EXPECT_NEAR(s.compositor->mixComposition().duration().seconds(), 4.0, 1e-3);
}

TEST(VideoCompositor, TheWholeVideoFasterIsOneScaling) {
    Session s(2.0);
    s.slowRun(0, 19, 2.0);
    s.compositor->makePlayerItem(s.asset);
    // Twenty equal slices are merged into a single segment, 2 s of source played in 1 s.
    expectPieces(*s.compositor->mixComposition().tracks()[1], {{0, 1, 0, 2}});
}

TEST(VideoCompositor, AdjacentRunsStartWhereThePreviousOutputEnds) {
    Session s(2.0);
    std::vector<std::pair<int, double>> runs;
    for (int i = 5; i < 10; ++i)
        runs.push_back({i, 0.5});
    for (int i = 10; i < 15; ++i)
        runs.push_back({i, 2.0});
    s.speeds(runs);
    s.compositor->makePlayerItem(s.asset);
    // The slow run turns 0.5 s into 1 s and ends at 1.5. The fast run must start there, not at its
    // source time 1.0, and its 0.25 s puts the tail at 1.75.
    expectPieces(
        *s.compositor->mixComposition().tracks()[1],
        {{0, 0.5, 0, 0.5}, {0.5, 1.0, 0.5, 0.5}, {1.5, 0.25, 1.0, 0.5}, {1.75, 0.5, 1.5, 0.5}});
}

TEST(VideoCompositor, WithoutSoundOnlyThePictureIsScaled) {
    Session s(3.0, false);
    s.slowRun(10, 19, 0.5);
    s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    ASSERT_EQ(tracks.size(), 1u);
    // With no sound track in front, the picture moves to index 0.
    EXPECT_EQ(tracks[0]->mediaType(), MediaType::video);
    expectPieces(*tracks[0], {{0, 1, 0, 1}, {1, 2, 1, 1}, {3, 1, 2, 1}});
}

// Built by hand because Session makes its asset from a length and a sound flag, with no way to
// pass a transform.
TEST(VideoCompositor, TheVideoKeepsItsOrientation) {
    testing::FakeAssetOptions o;
    o.seconds = 1;
    o.transform = {0, 1, -1, 0, 180, 0};
    auto hub = std::make_shared<RedactorMediator>();
    auto undo = UndoManager::make(hub);
    auto segments = SegmentManagerImpl::make(hub, undo);
    auto compositor = VideoCompositorImpl::make(segments, hub);
    auto asset = testing::makeFakeAsset(o);
    hub->videoAsset = asset;
    compositor->makePlayerItem(asset);
    // The track keeps the transform as it is, while the render size already has the axes swapped.
    EXPECT_EQ(compositor->mixComposition().tracks()[1]->preferredTransform(), o.transform);
    EXPECT_EQ(compositor->videoComposition()->renderSize(), (Size{180, 320}));
}

// Shares one generated tone among its tests, since encoding it needs an ffmpeg process. The ffmpeg
// command must be available where the tests run.
class MusicTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        music_ = dir_->file("music3s.m4a");
        std::string cmd =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
            "sine=frequency=330:sample_rate=44100:duration=3 -c:a aac \"" +
            music_ + "\"";
        ASSERT_EQ(testing::runCommand(cmd), 0);
    }
    static void TearDownTestSuite() { delete dir_; }
    static testing::TempDir* dir_;
    static std::string music_;
};
testing::TempDir* MusicTest::dir_ = nullptr;
std::string MusicTest::music_;

TEST_F(MusicTest, ShortMusicRepeatsUnderTheVideoAndIsNotScaled) {
    // 35 slices at half speed make 7 s. Music of about 3 s then fills it as two full passes and
    // one cut to about 1 s.
    Session s(3.5, false);
    s.slowRun(0, 34, 0.5);  // 7 s of output
    s.compositor->setMusicURL(music_);
    s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    ASSERT_EQ(tracks.size(), 2u);
    auto music = pieces(*tracks[1]);
    ASSERT_EQ(music.size(), 3u);
    // Uses the measured length: AAC is stored in whole frames, so the file need not last exactly 3
    // s.
    double length = music[0].sourceDuration;
    EXPECT_NEAR(length, 3.0, 0.05);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(music[i].targetStart, length * static_cast<double>(i), 1e-3);
        EXPECT_EQ(music[i].sourceStart, 0.0);
        EXPECT_EQ(music[i].targetDuration, music[i].sourceDuration);  // never scaled
    }
    EXPECT_NEAR(music[2].targetStart + music[2].targetDuration, 7.0, 1e-3);
}

TEST_F(MusicTest, LongMusicIsInsertedOnceForTheVideoLength) {
    Session s(2.0);
    s.compositor->setMusicURL(music_);
    s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    ASSERT_EQ(tracks.size(), 3u);
    // Only the first 2 s of the 3 s file are used, on the third track after sound and picture.
    expectPieces(*tracks[2], {{0, 2, 0, 2}});
}

TEST_F(MusicTest, MusicRunsUnderThePictureWhereTheVideosSoundEndsEarlier) {
    testing::FakeAssetOptions o;
    o.seconds = 10;
    o.audioSeconds = 4;
    // The 1 s asset made here is replaced before any item is built.
    Session s(1.0);
    s.asset = testing::makeFakeAsset(o);
    s.hub->videoAsset = s.asset;
    s.compositor->setMusicURL(music_);
    s.compositor->makePlayerItem(s.asset);
    const auto& c = s.compositor->mixComposition();
    ASSERT_EQ(c.tracks().size(), 3u);
    EXPECT_NEAR(c.tracks()[0]->timeRange().end().seconds(), 4.0, 1e-9);
    auto music = pieces(*c.tracks()[2]);
    // 10 s of picture over 3 s of music gives three full passes and a short fourth. Measured
    // against the 4 s of sound, two pieces would be enough.
    ASSERT_EQ(music.size(), 4u);
    EXPECT_NEAR(music.back().targetStart + music.back().targetDuration, 10.0, 1e-3);
    EXPECT_NEAR(c.playbackDuration().seconds(), 10.0, 1e-9);
}

// Decodes and mixes real media instead of only inspecting segments, so it also covers what is
// heard after 4 s.
TEST_F(MusicTest, MusicIsHeardToTheEndOfAPictureLongerThanItsSound) {
    // 10 s of picture over 4 s of its own sound.
    std::string clip = dir_->file("short-sound.mp4");
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "testsrc2=size=160x90:rate=30:duration=10 -f lavfi -i "
                                  "sine=frequency=880:sample_rate=48000:duration=4 -c:v libx264 "
                                  "-preset ultrafast -c:a aac \"" +
                                  clip + "\""),
              0);
    Session s(1.0);
    s.asset = Asset::assetWithURL(clip);
    ASSERT_FALSE(s.asset->error()) << testing::textOf(s.asset->error());
    s.hub->videoAsset = s.asset;
    s.compositor->setMusicURL(music_);
    s.compositor->setVideoVolume(0.0f);
    s.compositor->makePlayerItem(s.asset);
    s.compositor->updateAudioMix();
    const auto& c = s.compositor->mixComposition();
    auto reader = CompositionAudioReader::make(c);
    // The reader is given the item's mix explicitly; the muting of the video's sound is carried
    // there, not in the composition.
    reader->setAudioMix(s.compositor->currentPlayerItem()->audioMix());
    // Two interleaved channels at 48000 frames per second for 10 s. The read call counts frames,
    // so it is given half the buffer's size.
    std::vector<float> sound(2 * 48000 * 10);
    ASSERT_EQ(reader->read(sound.data(), 48000 * 10), 48000 * 10);
    // Only the music sounds (the video's own sound is muted): every tenth of a second up to the
    // last one carries it.
    for (int tenth = 0; tenth < 100; ++tenth) {
        float p = 0;
        // Peak of one channel over 4800 frames, a tenth of a second. The 330 Hz tone completes 33
        // periods in that time, so a low peak means silence and not a zero crossing.
        for (int i = tenth * 4800; i < (tenth + 1) * 4800; ++i)
            p = std::max(p, std::fabs(sound[static_cast<size_t>(i) * 2]));
        EXPECT_GT(p, 0.05f) << "no music at " << tenth / 10.0 << " s";
    }
}

TEST_F(MusicTest, TheMusicFileIsOpenedOnceForEveryItemBuiltWithIt) {
    // Items are rebuilt on every stroke: after the first, a removed file still gives the music.
    const std::string copy = dir_->file("opened-once.m4a");
    std::filesystem::copy_file(music_, copy, std::filesystem::copy_options::overwrite_existing);
    Session s(2.0);
    s.compositor->setMusicURL(copy);
    s.compositor->makePlayerItem(s.asset);
    ASSERT_EQ(s.compositor->mixComposition().tracks().size(), 3u);
    std::filesystem::remove(copy);
    s.compositor->makePlayerItem(s.asset);
    EXPECT_EQ(s.compositor->mixComposition().tracks().size(), 3u);
    // Another file is opened afresh.
    s.compositor->setMusicURL(dir_->file("gone.m4a"));
    s.compositor->makePlayerItem(s.asset);
    EXPECT_EQ(s.compositor->mixComposition().tracks().size(), 2u);
}

TEST_F(MusicTest, AMusicFileOpenedElsewhereIsUsedOnlyForTheCurrentMusic) {
    struct Case {
        const char* name;
        bool handedForTheMusic;
        size_t tracks;
    };
    for (const Case c : {Case{"for the music", true, 3u}, Case{"for another file", false, 2u}}) {
        const std::string copy = dir_->file("opened-elsewhere.m4a");
        std::filesystem::copy_file(music_, copy, std::filesystem::copy_options::overwrite_existing);
        Session s(2.0);
        s.compositor->setMusicURL(copy);
        s.compositor->useMusicAsset(c.handedForTheMusic ? copy : music_, Asset::assetWithURL(copy));
        std::filesystem::remove(copy);  // only the asset handed over can give the music now
        s.compositor->makePlayerItem(s.asset);
        EXPECT_EQ(s.compositor->mixComposition().tracks().size(), c.tracks) << c.name;
    }
}

TEST_F(MusicTest, AFileWithoutSoundAddsNoTrack) {
    Session s(2.0);
    // Text under a music file name: the two tracks left are the video's own sound and picture.
    s.compositor->setMusicURL(testing::makeTextFile(*dir_, "not-music.mp3"));
    s.compositor->makePlayerItem(s.asset);
    EXPECT_EQ(s.compositor->mixComposition().tracks().size(), 2u);
}

TEST_F(MusicTest, VolumesGoToTheFirstAndLastTracks) {
    Session s(2.0);
    s.compositor->setMusicURL(music_);
    s.compositor->setVideoVolume(0.25f);
    s.compositor->updateAudioMix();  // no item yet: only the mix changes
    EXPECT_EQ(s.compositor->currentPlayerItem(), nullptr);
    auto item = s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    s.compositor->setMusicVolume(0.5f);
    s.compositor->updateAudioMix();
    auto mix = item->audioMix();
    // The time is 600 / 600, one second into the item.
    EXPECT_FLOAT_EQ(mix->volumeAt(tracks[0]->trackID(), MediaTime::make(600, 600)), 0.25f);
    EXPECT_FLOAT_EQ(mix->volumeAt(tracks[2]->trackID(), MediaTime::make(600, 600)), 0.5f);
    // Three tracks but two entries, because the picture has no volume.
    EXPECT_EQ(mix->inputParameters.size(), 2u);
}

TEST(VideoCompositor, TheNextItemCarriesTheLastMix) {
    Session s(1.0);
    auto first = s.compositor->makePlayerItem(s.asset);
    s.compositor->setVideoVolume(0.3f);
    s.compositor->updateAudioMix();
    // The mix addresses tracks by ID. This ID is used again for the second item, so a rebuilt
    // composition has to give its sound track the same one.
    int32_t sound = s.compositor->mixComposition().tracks()[0]->trackID();
    EXPECT_FLOAT_EQ(first->audioMix()->volumeAt(sound, MediaTime::zero()), 0.3f);
    // No updateAudioMix follows, so the volume can only come from the mix set earlier.
    auto second = s.compositor->makePlayerItem(s.asset);
    EXPECT_FLOAT_EQ(second->audioMix()->volumeAt(sound, MediaTime::zero()), 0.3f);
}

// Time is in output seconds, after speeds are applied.
struct HandlerCase {
    double time;
    int slice;  // -1: the default (slice 0's effect)
};

class FrameEffect : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(FrameEffect, ComesFromTheSliceOnTheOutputTimeline) {
    Session s(1.0);  // 10 slices
    std::vector<std::shared_ptr<EffectType>> effects;
    for (int i = 0; i < 10; ++i)
        effects.push_back(std::make_shared<CountingEffect>());
    s.segments->restoreEffects(effects);
    // Slices 0 to 4 fill the first second and slices 5 to 9 take 0.1 s each, so the output ends at
    // 1.5 s.
    s.slowRun(0, 4, 0.5);  // slices 0…4 last 0.2 s each
    auto handler = VideoCompositorImpl::makeHandler(s.segments);
    handler({Image::empty(), MediaTime::makeWithSeconds(GetParam().time, 600)});
    int want = GetParam().slice < 0 ? 0 : GetParam().slice;
    // Looks at all ten effects, so a frame filtered twice or by a second slice fails too.
    for (int i = 0; i < 10; ++i) {
        auto& e = static_cast<CountingEffect&>(*effects[static_cast<size_t>(i)]);
        EXPECT_EQ(e.calls.load(), i == want ? 1 : 0) << "slice " << i;
    }
}

// 0.2 lies on a boundary and stays with slice 0, while 0.21 is in slice 1. On the source timeline
// 1.05 would be past the end, but here it falls in slice 5. 2.0 is beyond 1.5 and gets slice 0's
// effect.
INSTANTIATE_TEST_SUITE_P(Times, FrameEffect,
                         ::testing::Values(HandlerCase{0.0, 0}, HandlerCase{0.2, 0},
                                           HandlerCase{0.21, 1}, HandlerCase{1.0, 4},
                                           HandlerCase{1.05, 5}, HandlerCase{1.5, 9},
                                           HandlerCase{2.0, -1}));

TEST(VideoCompositor, HoldingAnEffectFiltersEveryFrame) {
    Session s(1.0);
    auto painted = std::make_shared<CountingEffect>();
    s.segments->restoreEffects(std::vector<std::shared_ptr<EffectType>>(10, painted));
    auto held = std::make_shared<CountingEffect>();
    // The press covers slices 5 to 9 only. The frame at 60 / 600 = 0.1 s lies before them, so the
    // held effect can reach it only through the filtering flag.
    s.segments->startApplyingEffect(held, 0.5);
    s.segments->setIsFilteringNow(true);
    auto handler = VideoCompositorImpl::makeHandler(s.segments);
    handler({Image::empty(), MediaTime::make(60, 600)});
    EXPECT_EQ(held->calls.load(), 1);
    EXPECT_EQ(painted->calls.load(), 0);
    // The effect is handed the frame's time in seconds.
    EXPECT_DOUBLE_EQ(held->lastTime.load(), 0.1);
}

struct TrimCase {
    const char* name;
    double seconds;  // of the source
    std::vector<std::pair<int, double>> speeds;
    std::optional<TrimRange> trim;
    int64_t length600;  // the composition's length, in 1/600 s
    double firstSourceSecond;
};

class TrimmedComposition : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimmedComposition, KeepsExactlyTheTrimmedOutput) {
    const TrimCase& c = GetParam();
    Session s(c.seconds);
    s.speeds(c.speeds);
    s.hub->trim = c.trim;
    auto item = s.compositor->makePlayerItem(s.asset);
    const auto& mix = s.compositor->mixComposition();
    EXPECT_EQ(mix.duration(), MediaTime::make(c.length600, 600));
    EXPECT_EQ(item->duration(), MediaTime::make(c.length600, 600));
    for (const auto& track : mix.tracks()) {
        ASSERT_FALSE(track->segments().empty());
        EXPECT_EQ(track->segments().front().target.start, MediaTime::zero());
        EXPECT_NEAR(track->segments().front().source.start.seconds(), c.firstSourceSecond, 1e-9);
        EXPECT_EQ(track->timeRange().end(), MediaTime::make(c.length600, 600));
    }
}

std::vector<std::pair<int, double>> run(int first, int last, double speed) {
    std::vector<std::pair<int, double>> out;
    for (int i = first; i <= last; ++i)
        out.push_back({i, speed});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimmedComposition,
    ::testing::Values(
        TrimCase{"untrimmed", 3.0, {}, std::nullopt, 1800, 0},
        TrimCase{"both ends", 3.0, {}, TrimRange{0.5, 2.25}, 1050, 0.5},
        TrimCase{"start only", 3.0, {}, TrimRange{1.0, 3.0}, 1200, 1.0},
        TrimCase{"end only", 3.0, {}, TrimRange{0, 0.5}, 300, 0},
        // Source 1…2 slowed to half: 0.5 + 2 + 0.5 s of output.
        TrimCase{"across a slow run", 3.0, run(10, 19, 0.5), TrimRange{0.5, 2.5}, 1800, 0.5},
        // Inside the slow run: each kept source second lasts two.
        TrimCase{"inside a slow run", 3.0, run(10, 19, 0.5), TrimRange{1.25, 1.75}, 600, 1.25},
        // The first second three times as fast: 1/3 s of output before the trim's
        // start is cut, 1.5 s kept.
        TrimCase{"after a fast run", 3.0, run(0, 9, 3.0), TrimRange{1.0, 2.5}, 900, 1.0}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(MusicTest, TheMusicStartsAtTheTrimStart) {
    Session s(3.0);
    s.hub->trim = TrimRange{1.0, 2.5};
    s.compositor->setMusicURL(music_);
    s.compositor->makePlayerItem(s.asset);
    const auto& tracks = s.compositor->mixComposition().tracks();
    ASSERT_EQ(tracks.size(), 3u);
    // The picture and its sound from source 1 s, the music from its own start, all 1.5 s long.
    expectPieces(*tracks[1], {{0, 1.5, 1.0, 1.5}});
    expectPieces(*tracks[0], {{0, 1.5, 1.0, 1.5}});
    expectPieces(*tracks[2], {{0, 1.5, 0, 1.5}});
}

TEST(VideoCompositor, ATrimmedFrameTakesTheEffectOfItsSourceSlice) {
    Session s(1.0);  // 10 slices
    std::vector<std::shared_ptr<EffectType>> effects;
    for (int i = 0; i < 10; ++i)
        effects.push_back(std::make_shared<CountingEffect>());
    s.segments->restoreEffects(effects);
    s.hub->trim = TrimRange{0.4, 1.0};
    s.compositor->makePlayerItem(s.asset);
    // Composition 0.15 s is source 0.55 s: slice 5.
    s.compositor->videoComposition()->apply({Image::empty(), MediaTime::make(90, 600)});
    for (int i = 0; i < 10; ++i) {
        auto& e = static_cast<CountingEffect&>(*effects[static_cast<size_t>(i)]);
        EXPECT_EQ(e.calls.load(), i == 5 ? 1 : 0) << "slice " << i;
    }
}

}  // namespace
}  // namespace vantro
