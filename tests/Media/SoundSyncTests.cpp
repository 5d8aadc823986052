/*
 * Measures whether the beeps of a retimed clip are heard at the moment its speed table gives them.
 * Every test inserts a generated clip into a composition, applies a table of 0.1 s slices with
 * retime, and compares beep onsets with mappedTime or with decoded white frames, allowing 10 ms.
 * SoundSync listens to CompositionAudioReader directly, SavedSoundSync exports a movie and decodes
 * it again, and the sweep crosses many factors with two lead-in speeds. Retiming has to come
 * before the reader or export session is made.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <ostream>
#include <vector>

#include "Media/CompositionAudioReader.h"
#include "Media/ExportSession.h"
#include "Media/SyncTestMedia.h"
#include "Media/VideoComposition.h"
#include "support/CompletionLatch.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using namespace vantro::testing;

// Has to match the default rate of onsetIn, peakIn and checkBeeps, which turn sample positions
// into seconds.
constexpr int kRate = 48000;

std::vector<float> readAll(CompositionAudioReader& reader) {
    // Room for the largest block below, 1000 stereo frames of two interleaved floats.
    std::vector<float> all, chunk(2 * 1000);
    // Uneven chunks, so that block edges fall anywhere.
    const int sizes[] = {1000, 317, 777, 64};
    for (int i = 0;; ++i) {
        int want = sizes[i % 4];
        int got = reader.read(chunk.data(), want);
        // read counts stereo frames, hence the factor 2. Only the part just filled is copied, as
        // the rest of chunk still holds older samples.
        all.insert(all.end(), chunk.begin(), chunk.begin() + got * 2);
        // A short block marks the end. If the sound ends exactly on a block edge, the next read
        // returns 0 and ends the loop.
        if (got < want)
            break;
    }
    return all;
}

// seconds is the clip's length, while strokes count 0.1 s slices with the last one included: {0,
// 39, 0.5} slows a whole 4 s clip.
struct SpeedCase {
    const char* name;
    int seconds;
    std::vector<Stroke> strokes;
};

// The order matters: savedCases keeps the first five entries, so a case put among them changes
// what the export test runs.
std::vector<SpeedCase> speedCases() {
    return {
        {"x0.3", 4, {{0, 39, 0.3}}},
        {"x0.5", 4, {{0, 39, 0.5}}},
        {"x2", 4, {{0, 39, 2.0}}},
        {"x3", 10, {{0, 99, 3.0}}},
        // Slowed, sped up, slowed again, with normal stretches between.
        {"strokes", 10, {{15, 45, 0.5}, {60, 80, 3.0}, {85, 90, 0.3}}},
        // Factors off the round values, as the dial gives them.
        {"x0.37", 3, {{0, 29, 0.37}}},
        {"x0.8", 3, {{0, 29, 0.8}}},
        {"x1.3", 3, {{0, 29, 1.3}}},
        {"x2.6", 6, {{0, 59, 2.6}}},
        // Runs that follow each other directly, across beeps.
        {"adjacent", 6, {{5, 14, 0.3}, {15, 24, 3.0}, {25, 34, 0.5}, {35, 44, 2.0}}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in SpeedCase's namespace;
// failures then show the case's name.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundSync : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SoundSync, EveryBeepIsHeardWhereItsPictureIsAndAtFullStrength) {
    const SpeedCase& c = GetParam();
    TempDir dir;
    auto asset = Asset::assetWithURL(makeFlashBeepClip(dir, "beeps", c.seconds));
    ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
    MutableComposition composition;
    insertSource(composition, *asset);
    auto speeds = speedsOf(c.seconds * 10, c.strokes);
    retime(composition, speeds);
    auto reader = CompositionAudioReader::make(composition);
    auto sound = readAll(*reader);
    // The length must be right to the sample: 4 s at half speed is 8 s, or 384000 stereo frames.
    EXPECT_EQ(static_cast<int64_t>(sound.size() / 2),
              std::llround(composition.playbackDuration().seconds() * kRate));
    EXPECT_NEAR(static_cast<double>(sound.size() / 2) / kRate, mappedTime(speeds, c.seconds),
                0.001);
    auto beeps = checkBeeps(sound, speeds, c.seconds);
    // checkBeeps counts a missing beep as 1 s off, so silence fails here too.
    EXPECT_LE(beeps.worstOffset, 0.010) << offsetsText(beeps);
    // weakest is relative to kBeepLevel, so 0.5 asks for a peak of at least 0.4.
    EXPECT_GE(beeps.weakest, 0.5) << offsetsText(beeps);
}

// Parameterized test names may hold only letters, digits and underscores, so "x0.3" becomes
// "x0_3". Names must stay distinct after this replacement.
std::string caseName(const ::testing::TestParamInfo<SpeedCase>& info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Speeds, SoundSync, ::testing::ValuesIn(speedCases()), caseName);

// Writes the composition to a movie and waits for it; false when the export did not complete.
bool exportMovie(const MutableComposition& c, const std::string& out, std::string* error) {
    auto session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
    if (!session)
        return false;
    session->setOutputURL(out);
    session->setOutputFileType(kAVFileTypeQuickTimeMovie);
    session->setVideoComposition(VideoComposition::videoCompositionWithAsset(c, nullptr));
    CompletionLatch done;
    session->exportAsynchronously(done.handler());
    const bool ended = done.waitFor(std::chrono::seconds(120));
    *error = ended ? testing::textOf(session->error()) : std::string("no completion in 120 s");
    // Both are needed: a session can also end in time by failing.
    return ended && session->status() == ExportStatus::completed;
}

// A fixture of its own, so that it can be instantiated with savedCases instead of the full list.
class SavedSoundSync : public ::testing::TestWithParam<SpeedCase> {};

// In the saved movie every white frame is where the slices put it, and its beep starts with it.
TEST_P(SavedSoundSync, EveryBeepStartsWithItsWhiteFrame) {
    const SpeedCase& c = GetParam();
    TempDir dir;
    auto asset = Asset::assetWithURL(makeFlashBeepClip(dir, "beeps", c.seconds));
    MutableComposition composition;
    insertSource(composition, *asset);
    auto speeds = speedsOf(c.seconds * 10, c.strokes);
    retime(composition, speeds);
    std::string movie = dir.file("saved.mov"), error;
    ASSERT_TRUE(exportMovie(composition, movie, &error)) << error;

    auto flashes = whiteFrameTimes(dir, movie);
    auto sound = decodedStereo(dir, movie);
    // Fatal, because the loop indexes flashes by second. A white frame repeated by slow motion
    // counts once, as only the start of each white run is listed.
    ASSERT_EQ(flashes.size(), static_cast<size_t>(c.seconds));
    std::string offsets;
    for (int s = 0; s < c.seconds; ++s) {
        const double flash = flashes[static_cast<size_t>(s)];
        // Allows one output frame, 33 ms, plus a little for rounding.
        EXPECT_NEAR(flash, mappedTime(speeds, s), 1.0 / 30 + 1e-6) << "white frame " << s;
        // Searched around the decoded white frame and not the mapped time, so the frame tolerance
        // above does not loosen the 10 ms between sound and picture. A missing beep gives -1 and
        // fails as well.
        double on = onsetIn(sound, 2, flash - 0.1, flash + 0.1);
        offsets += std::to_string(std::lround((on - flash) * 1000)) + " ";
        EXPECT_NEAR(on, flash, 0.010) << "beep " << s << " (offsets so far " << offsets << "ms)";
        EXPECT_GE(peakIn(sound, 2, flash - 0.01, flash + 0.2), 0.5 * kBeepLevel) << "beep " << s;
    }
}

// The cases whose white frames fall on whole output frames.
std::vector<SpeedCase> savedCases() {
    auto all = speedCases();
    // Leaves x0.3, x0.5, x2, x3 and strokes.
    all.resize(5);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Speeds, SavedSoundSync, ::testing::ValuesIn(savedCases()), caseName);

// Any factor of the dial, entered from a stretched run or from normal speed, with beeps at every
// phase of the stretcher's windows (0.737 s apart) over a quiet hum.
TEST(SoundSyncSweep, AnyFactorKeepsEveryBeepInPlace) {
    TempDir dir;
    // The hum peaks at 0.02, far below onsetIn's threshold of 0.3, so it cannot pass for a beep.
    auto asset = Asset::assetWithURL(makeSound(
        dir, "beeps", "0.8*sin(2*PI*1000*t)*lt(mod(t,0.737),0.05)+0.02*sin(2*PI*200*t)", 6));
    for (double speed : {0.3, 0.34, 0.42, 0.6, 0.85, 0.97, 1.2, 1.7, 2.4, 3.0}) {
        for (double before : {1.0, 1.5}) {
            std::vector<double> speeds(60, speed);
            // The first 0.7 s run at the other speed, so the change falls 37 ms before the first
            // beep checked.
            std::fill(speeds.begin(), speeds.begin() + 7, before);
            MutableComposition c;
            insertSource(c, *asset);
            retime(c, speeds);
            auto sound = readAll(*CompositionAudioReader::make(c));
            // Checks seven beeps, from 0.737 s to 5.159 s; the one at 0 is left out.
            for (double s = 0.737; s < 5.8; s += 0.737) {
                const double expected = mappedTime(speeds, s);
                double on = onsetIn(sound, 2, expected - 0.1, expected + 0.1);
                EXPECT_NEAR(on, expected, 0.010)
                    << "beep at " << s << " s, " << speed << "x after " << before << "x";
                // The window grows with the stretched beep: at 0.3x its 50 ms last about 167 ms.
                EXPECT_GE(peakIn(sound, 2, expected - 0.02, expected + 0.05 / speed + 0.02),
                          0.5 * kBeepLevel)
                    << "beep at " << s << " s, " << speed << "x";
            }
        }
    }
}

}  // namespace
}  // namespace vantro
