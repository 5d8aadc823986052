/*
 * Checks that the sound a listener gets from the player after retiming is the sound a plain read
 * of the composition gives, and that beeps fall where the speeds put them. playThrough() drives a
 * player to its end by pulling and returns the sound with the final clock; retimedClip() builds
 * the composition. Expected beep times come from the same list of speeds that retimed the clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/ManualMainQueue.h"
#include "Media/CompositionAudioReader.h"
#include "Media/PlayerImpl.h"
#include "Media/SyncTestMedia.h"
#include "PlaybackFakes.h"

// The preview's sound against its clock: the retimed flash-and-beep clip played through the
// player, what the output was fed captured frame by frame.

namespace vantro {
namespace {

using namespace vantro::testing;

constexpr int kRate = 48000;

struct Played {
    std::vector<float> heard;
    double clockAtEnd = 0;
};

// Plays from `from` seconds until the player stops at the end, pulling as a device would.
Played playThrough(const MutableComposition& composition, double from) {
    // The player gets the address of the queue, so the queue is declared first and destroyed last.
    ManualMainQueue queue;
    auto output = std::make_shared<ManualAudioOutput>();
    PlayerParts parts = PlayerParts::defaults();
    parts.audioOutput = output;
    parts.notificationQueue = &queue;
    PlayerImpl player(PlayerItem::make(composition), parts);
    player.seek(MediaTime::makeWithSeconds(from, kRate));
    player.play();
    const int total =
        static_cast<int>(std::llround((composition.playbackDuration().seconds() - from) * kRate));
    // Periods are 480 frames, with a shorter last one where needed. Nothing received, from a stop
    // or a timeout, ends the loop, and the caller sees it as a sound that is too short.
    for (int done = 0; done < total;) {
        int got = output->advanceHeard(std::min(480, total - done));
        if (got == 0)
            break;
        done += got;
    }
    return {output->heard(), player.currentTime().seconds()};
}

MutableComposition retimedClip(const TempDir& dir, int seconds, const std::vector<double>& speeds) {
    auto asset = Asset::assetWithURL(makeFlashBeepClip(dir, "beeps", seconds));
    MutableComposition c;
    insertSource(c, *asset);
    retime(c, speeds);
    return c;
}

TEST(PlayedSoundSync, ThePreviewPlaysTheSavedSoundAtTheSameTimes) {
    struct Case {
        const char* name;
        int seconds;
        std::vector<Stroke> strokes;
    };
    const Case cases[] = {
        {"0.3x", 4, {{0, 39, 0.3}}},
        {"strokes", 10, {{15, 45, 0.5}, {60, 80, 3.0}, {85, 90, 0.3}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The list has ten speeds for a second of source, so the 4 s clip needs 40.
        auto speeds = speedsOf(c.seconds * 10, c.strokes);
        auto composition = retimedClip(dir, c.seconds, speeds);
        Played played = playThrough(composition, 0);
        const double duration = composition.playbackDuration().seconds();
        ASSERT_EQ(static_cast<int64_t>(played.heard.size() / 2), std::llround(duration * kRate))
            << c.name;
        EXPECT_NEAR(played.clockAtEnd, duration, 1e-6) << c.name;
        // Sample for sample what the export reads.
        auto reader = CompositionAudioReader::make(composition);
        // Read in one call, unlike the player's 10 ms pulls, so the comparison also shows that the
        // size of a read changes nothing.
        std::vector<float> saved(played.heard.size());
        ASSERT_EQ(reader->read(saved.data(), static_cast<int>(saved.size() / 2)),
                  static_cast<int>(saved.size() / 2));
        float worst = 0;
        for (size_t i = 0; i < saved.size(); ++i)
            worst = std::max(worst, std::fabs(saved[i] - played.heard[i]));
        EXPECT_LT(worst, 1e-6f) << c.name;
        auto beeps = checkBeeps(played.heard, speeds, c.seconds);
        EXPECT_LE(beeps.worstOffset, 0.010) << c.name << ": " << offsetsText(beeps);
        EXPECT_GE(beeps.weakest, 0.5) << c.name << ": " << offsetsText(beeps);
    }
}

TEST(PlayedSoundSync, AfterASeekIntoASlowedStretchTheBeepsKeepTheirPlace) {
    TempDir dir;
    auto speeds = speedsOf(100, {{15, 45, 0.5}, {60, 80, 3.0}, {85, 90, 0.3}});
    auto composition = retimedClip(dir, 10, speeds);
    for (double from : {3.0, 9.2, 10.5}) {
        Played played = playThrough(composition, from);
        int heard = 0;
        for (int s = 1; s < 10; ++s) {
            // Output time counted from the seek: a beep mapped to 10.2 s is expected at 1.0 s
            // after a seek to 9.2.
            const double expected = mappedTime(speeds, s) - from;
            if (expected < 0.05)
                continue;
            ++heard;
            double on = onsetIn(played.heard, 2, expected - 0.1, expected + 0.1);
            EXPECT_NEAR(on, expected, 0.010) << "beep " << s << " after a seek to " << from;
        }
        // Fails a start point for which the loop skipped all beeps and so checked nothing.
        EXPECT_GT(heard, 0) << from;
    }
}

}  // namespace
}  // namespace vantro
