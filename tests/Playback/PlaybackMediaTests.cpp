#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Media/AudioOutputClockOnly.h"
#include "Media/AudioPlayerImpl.h"
#include "Media/PlayerLooper.h"
#include "Media/PlayerSourceFile.h"
#include "Media/ReadTestMedia.h"
#include "Media/VideoComposition.h"
#include "PlaybackFakes.h"
#include "support/MediaErrorText.h"

// The player on real files: FFmpeg readers, the shared renderer, generated clips whose pictures
// tell their own frame index.

namespace vantro {
namespace {

using testing::ManualAudioOutput;
using testing::RecordingSink;

constexpr int kRate = 48000;

int indexOfPicture(const PixelBuffer& pixels) {
    return testing::frameIndexOf(&pixels);
}

// An index clip with a sine tone under it.
std::string makeIndexClipWithTone(const testing::TempDir& dir, const std::string& name, int frames,
                                  int fps, int keyframeInterval = 15) {
    std::string path = dir.file(name + ".mp4");
    // The picture spells N in base 8, one digit a channel, with levels 32 apart so that lossy
    // coding does not blur one into the next: frame 89 is red 1, green 3, blue 1, or 48, 112, 48.
    // Numbers repeat from 512 on. Turning scene cuts off keeps keyframes at the given interval.
    double seconds = static_cast<double>(frames) / fps;
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=black:s=64x64:r=" +
        std::to_string(fps) +
        ",format=rgb24,geq=r='mod(N,8)*32+16':g='mod(floor(N/8),8)*32+16':b='mod(floor(N/64),8)*"
        "32+16'\" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
        std::to_string(seconds) + " -frames:v " + std::to_string(frames) +
        " -c:v libx264 -preset fast -crf 8 -bf 2 -pix_fmt yuv420p -g " +
        std::to_string(keyframeInterval) + " -sc_threshold 0 -c:a aac -ac 2 -b:a 128k \"" + path +
        "\"";
    if (testing::runCommand(cmd) != 0)
        ADD_FAILURE() << "ffmpeg failed: " << cmd;
    return path;
}

// Bounds count floats, not stereo frames, so 9600 of them are 4800 frames or 0.1 s. An empty range
// gives 0 instead of a division by zero.
double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += samples[i] * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

struct MediaFixture : ::testing::Test {
    testing::TempDir dir;
    ManualMainQueue queue;
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    std::shared_ptr<RecordingSink> sink =
        std::make_shared<RecordingSink>(Size{64, 64}, indexOfPicture);

    PlayerParts parts() {
        PlayerParts p = PlayerParts::defaults();
        p.audioOutput = output;
        p.notificationQueue = &queue;
        return p;
    }
    std::shared_ptr<PlayerItem> itemOf(const std::string& path) {
        auto item = playerItemWithURL(path);
        EXPECT_TRUE(item) << path;
        return item;
    }
    // Pulls in periods of 480 frames, so 0.5 s is 50 of them. The short real pause gives the
    // player time to refill what was taken.
    void playFor(double seconds) {
        int periods = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < periods; ++i) {
            output->advanceHeard(kRate / 100);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
};

TEST_F(MediaFixture, ExactSeeksShowThatFrameOfTheFile) {
    std::string clip = testing::makeIndexClip(dir, "index", {.frames = 90, .keyframeInterval = 30});
    auto item = itemOf(clip);
    ASSERT_TRUE(item);
    // The handler gives back the source image, so the pictures pass through a video composition
    // and still tell their index.
    item->setVideoComposition(VideoComposition::videoCompositionWithAsset(
        item->composition(), [](const VideoCompositionRequest& r) { return r.sourceImage; }));
    PlayerImpl player(item, parts());
    player.setVideoSink(sink);
    ASSERT_TRUE(sink->waitFor([](const auto& s) { return s.index == 0; }));
    EXPECT_EQ(player.status(), PlayerStatus::readyToPlay);
    struct Case {
        int64_t nanoseconds;
        int frame;
    };
    // Times as the playback manager sends them (whole nanoseconds, rounded down): across
    // keyframes, backwards, the last frame, and past the end (clamped).
    const Case cases[] = {{1'000'000'000, 30}, {566'666'666, 17},   {33'333'333, 1},
                          {2'966'666'666, 89}, {1'466'666'666, 44}, {7'000'000'000, 89}};
    // 566'666'666 ns is a hair before frame 17 at 17/30 s, so plain rounding down would show frame
    // 16; the seek has to allow for it. Waiting for the picture before the next seek keeps one
    // request from replacing another.
    for (const Case& c : cases) {
        player.seek(MediaTime::make(c.nanoseconds, 1'000'000'000), MediaTime::zero(),
                    MediaTime::zero());
        EXPECT_TRUE(sink->waitFor([&](const auto& s) { return s.index == c.frame; }))
            << c.nanoseconds << " ns showed " << sink->shown().back().index;
    }
    // The clamped seek leaves the clock at the end of the clip, 3.0 s, although the last picture
    // begins at 89/30 s.
    EXPECT_DOUBLE_EQ(player.currentTime().seconds(), 3.0);
}

TEST_F(MediaFixture, PicturesFollowTheSoundClockOverA60SecondRetimedClip) {
    // 18 s at 15 frames a second played at 0.3×: 60 s of output, sound stretched to match.
    std::string clip = makeIndexClipWithTone(dir, "long", 270, 15, 30);
    auto asset = Asset::assetWithURL(clip);
    ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
    MutableComposition composition = compositionOfAsset(*asset, true, true);
    MediaTime source = composition.playbackDuration();
    // Scaled by its own length, as the tracks of a coded file may differ slightly; 18 s becomes 60
    // s or 36000 ticks.
    for (auto& track : composition.tracks())
        track->scaleTimeRange(
            TimeRange::make(MediaTime::zero(), track->timeRange().duration),
            MediaTime::makeWithSeconds(track->timeRange().duration.seconds() / 0.3, 600));
    ASSERT_NEAR(composition.playbackDuration().seconds(), source.seconds() / 0.3, 0.01);
    PlayerImpl player(PlayerItem::make(composition), parts());
    player.setVideoSink(sink);
    player.play();
    const double frame = player.frameDuration().seconds();
    double worstLag = 0;
    int wrongPictures = 0;
    // Stops about a second short of the end, so the player is still playing at the last check.
    const int steps = static_cast<int>(59.0 / frame);
    for (int i = 1; i < steps; ++i) {
        output->advanceHeard(static_cast<int>(std::lround(kRate * frame)));
        double clock = player.currentTime().seconds();
        // Taken from the clock and not from i, because the samples pulled are rounded to whole
        // ones. The 1e-6 keeps a quotient such as 2.9999999 from falling to 2.
        int due = static_cast<int>(std::floor(clock / frame + 1e-6));
        // Accepts later frames too, since the sink tests its newest one; the lag below then
        // catches a picture that ran ahead.
        ASSERT_TRUE(sink->waitFor(
            [&](const auto& s) { return std::lround(s.time.seconds() / frame) >= due; }, 5))
            << "at " << clock;
        auto shown = sink->shown().back();
        worstLag = std::max(worstLag, std::fabs(shown.time.seconds() - due * frame));
        // Output frame k shows the source frame at or before k × 0.3 (15 frames a second).
        int expected = static_cast<int>(std::floor(due * frame * 0.3 * 15 + 1e-6));
        // At 30 output frames a second, frame 100 is at 3.333 s, which is 1 s of source and so
        // picture 15.
        if (std::abs(shown.index - expected) > 0)
            ++wrongPictures;
    }
    EXPECT_LT(worstLag, 1e-6) << "the picture shown is the one the sound clock says";
    EXPECT_LE(wrongPictures, 2);
    // The loop starts at 1, so steps - 1 frames were played.
    EXPECT_NEAR(player.currentTime().seconds(), (steps - 1) * frame, 1e-3);
    // The sound kept pace: what was heard is as long as the time played.
    EXPECT_NEAR(static_cast<double>(output->heard().size() / 2) / kRate,
                player.currentTime().seconds(), 0.01);
    EXPECT_EQ(player.droppedFrameCount(), 0);
}

TEST_F(MediaFixture, ReassignedAudioMixIsHeard) {
    std::string clip = makeIndexClipWithTone(dir, "tone", 90, 30);
    auto item = itemOf(clip);
    ASSERT_TRUE(item);
    PlayerImpl player(item, parts());
    player.play();
    playFor(0.6);
    auto heard = output->heard();
    double before = rms(heard, heard.size() - 9600, heard.size());
    EXPECT_GT(before, 0.03) << "the tone plays";

    int32_t audioTrack = item->composition().tracksWithMediaType(MediaType::audio)[0]->trackID();
    AudioMix mix;
    AudioMixInputParameters silent(audioTrack);
    silent.setVolumeRamp(0, 0, TimeRange::make(MediaTime::zero(), item->duration()));
    mix.inputParameters.push_back(silent);
    // Sound read ahead under the old mix still comes out first, so half a second more is played
    // and just its last 0.1 s is measured. A ramp from 0 to 0 is constant silence.
    item->setAudioMix(mix);
    playFor(0.5);
    heard = output->heard();
    EXPECT_LT(rms(heard, heard.size() - 9600, heard.size()), before * 0.01)
        << "the new mix is heard after the read-ahead";
}

TEST_F(MediaFixture, LooperRepeatsTheFileWithoutEnd) {
    std::string clip = makeIndexClipWithTone(dir, "loop", 30, 30);
    auto item = itemOf(clip);
    ASSERT_TRUE(item);
    auto player = QueuePlayer::make(item, parts());
    auto looper = PlayerLooper::make(player, item);
    player->setVideoSink(sink);
    int ends = 0;
    auto token = player->addItemDidPlayToEndObserver([&] { ++ends; });
    player->play();
    std::vector<int> order;
    for (int i = 1; i <= 75; ++i) {  // 2.5 passes
        // 1600 samples are one picture at 30 a second. The clock rests until the next pull, so the
        // wait can ask for the exact index: step 30 wraps to 0 and step 75 ends on 15, half way
        // through the third pass.
        output->advanceHeard(kRate / 30);
        int due = i % 30;
        ASSERT_TRUE(sink->waitFor([&](const auto& s) { return s.index == due; }, 5))
            << "step " << i << " shows " << sink->shown().back().index;
    }
    // Notifications reach the observer when the queue is run; without this call ends would be 0
    // for the wrong reason.
    queue.runPending();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);
    EXPECT_EQ(player->droppedFrameCount(), 0);

    // Without the looper the pass in progress plays to its end and stops there.
    looper.reset();
    // Half a pass is left, so 0.7 s of pulling is more than enough to reach the end.
    playFor(0.7);
    EXPECT_TRUE(testing::waitUntil([&] { return player->rate() == 0.0f; }));
    queue.runPending();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 1.0);
}

TEST_F(MediaFixture, AFileThatBecomesUnreadableWhilePlayingStopsWithAnError) {
    std::string clip = makeIndexClipWithTone(dir, "going", 240, 30, 30);
    std::string copy = dir.file("copy.mp4");
    std::filesystem::copy_file(clip, copy);
    auto item = itemOf(copy);
    ASSERT_TRUE(item);
    PlayerImpl player(item, parts());
    player.setVideoSink(sink);
    int ends = 0;
    auto token = player.addItemDidPlayToEndObserver([&] { ++ends; });
    player.play();
    playFor(0.5);
    // Cut in place while the player is using the file, so a later read fails. What was read ahead
    // is still heard first, which is why the loop pulls on in 10 ms steps until the failure shows;
    // its 1000 steps are 10 s, more than the clip's 8 s.
    std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 3);
    for (int i = 0; i < 1000 && player.status() != PlayerStatus::failed; ++i)
        playFor(0.01);
    queue.runPending();
    EXPECT_EQ(player.status(), PlayerStatus::failed);
    ASSERT_TRUE(player.error().has_value());
    EXPECT_FALSE(player.error()->message().empty());
    EXPECT_EQ(player.rate(), 0.0f);
    // A failure must not be announced as having played to the end.
    EXPECT_EQ(ends, 0);
    EXPECT_LT(player.currentTime().seconds(), 8.0);
}

TEST_F(MediaFixture, AudioPlayerPlaysPausesAndStops) {
    std::string tone = dir.file("tone.m4a");
    // The file has 44100 samples a second and the output 48000, so the times below hold only with
    // resampling.
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "sine=frequency=330:sample_rate=44100:duration=2 -c:a aac \"" +
                                  tone + "\""),
              0);
    EXPECT_FALSE(AudioPlayer::make(testing::makeTextFile(dir, "notes.mp3")));
    EXPECT_FALSE(AudioPlayer::make(dir.file("missing.mp3")));
    std::string silentVideo = testing::makeIndexClip(dir, "mute", {.frames = 10});
    EXPECT_FALSE(AudioPlayer::make(silentVideo)) << "a file without sound gives no player";

    auto p = PlayerParts::defaults();
    p.audioOutput = output;
    auto player = AudioPlayerImpl::make(tone, p);
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->isPlaying());
    player->play();
    EXPECT_TRUE(player->isPlaying());
    output->advanceHeard(kRate / 2);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);
    auto heard = output->heard();
    EXPECT_GT(rms(heard, heard.size() / 2, heard.size()), 0.03);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(output->advance(4800), 0);
    player->stop();
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0.0);
    player->play();
    // After stop() the whole 2 s play again; the 4800 frames more are 0.1 s of margin for a file
    // that is coded slightly longer.
    output->advanceHeard(kRate * 2 + 4800);  // to the end: playing stops there
    EXPECT_TRUE(testing::waitUntil([&] { return !player->isPlaying(); }));
}

TEST(AudioOutputChoice, DefaultsToTheClockOnlyOutputAndTakesAnInstalledFactory) {
    EXPECT_TRUE(std::dynamic_pointer_cast<AudioOutputClockOnly>(makeAudioOutput(kRate)));
    auto mine = std::make_shared<ManualAudioOutput>();
    // The factory stays set after this test and this one refers to a local, so it has to be
    // replaced before the test returns.
    setAudioOutputFactory([&](int) { return mine; });
    EXPECT_EQ(makeAudioOutput(kRate), mine);
    // A factory that finds no device falls back to the clock.
    setAudioOutputFactory([](int) { return nullptr; });
    EXPECT_TRUE(std::dynamic_pointer_cast<AudioOutputClockOnly>(makeAudioOutput(kRate)));
    setAudioOutputFactory(nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<AudioOutputClockOnly>(makeAudioOutput(kRate)));
}

// The output never runs ahead of the wall clock (load can only slow it down, so the bound holds on
// any machine), keeps running while resumed, and stands still once paused.
TEST(AudioOutputClockOnly, NeverRunsAheadOfTheWallClockAndStopsWhenPaused) {
    AudioOutputClockOnly output(kRate);
    std::atomic<int> pulls{0};
    output.setSource(
        [&](float* out, int frames) {
            ++pulls;
            std::fill(out, out + frames * 2, 0.0f);
            return frames;
        },
        nullptr);
    const auto start = std::chrono::steady_clock::now();
    output.resume();
    EXPECT_TRUE(testing::waitUntil([&] { return output.framesPlayed() >= kRate / 5; }))
        << "a resumed output plays";
    output.pause();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double period = 480.0 / kRate;
    EXPECT_LE(static_cast<double>(output.framesPlayed()) / kRate, wall + period);
    const int64_t frozen = output.framesPlayed();
    const int pullsFrozen = pulls;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(output.framesPlayed(), frozen);
    EXPECT_EQ(pulls.load(), pullsFrozen);
}

}  // namespace
}  // namespace vantro
