#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ExportTestsSupport.h"
#include "Media/AudioMix.h"
#include "Media/CompositionAudioReader.h"
#include "support/MediaErrorText.h"

namespace vantro {
namespace {

using namespace vantro::testing;

constexpr int kRate = 48000;

// Every frame the reader gives, read in uneven chunks so block edges are exercised.
std::vector<float> readAll(CompositionAudioReader& reader) {
    std::vector<float> all, chunk(2 * 1500);
    int sizes[] = {1500, 333, 1024, 7};
    for (int i = 0;; ++i) {
        int want = sizes[i % 4];
        int got = reader.read(chunk.data(), want);
        all.insert(all.end(), chunk.begin(), chunk.begin() + got * 2);
        if (got < want)
            break;
    }
    return all;
}

std::vector<float> left(const std::vector<float>& stereo, double from, double to) {
    std::vector<float> out;
    size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    for (size_t i = a; i < b && 2 * i < stereo.size(); ++i)
        out.push_back(stereo[2 * i]);
    return out;
}

float peak(const std::vector<float>& stereo, double from, double to) {
    float p = 0;
    for (float v : left(stereo, from, to))
        p = std::max(p, std::fabs(v));
    return p;
}

// The first sample louder than a click's threshold after `from` seconds; -1 if none.
double onsetAfter(const std::vector<float>& stereo, double from) {
    for (size_t i = static_cast<size_t>(std::max(0.0, from) * kRate); 2 * i < stereo.size(); ++i) {
        if (std::fabs(stereo[2 * i]) > 0.3f)
            return static_cast<double>(i) / kRate;
    }
    return -1;
}

// The file decoded by the ffmpeg CLI, interleaved stereo float.
std::vector<float> decodeWithCLI(const TempDir& dir, const std::string& path) {
    std::string raw = dir.file("decoded.f32");
    EXPECT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + path +
                         "\" -f f32le -ac 2 -ar 48000 \"" + raw + "\""),
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

MutableComposition audioOnly(const Asset& asset) {
    MutableComposition c;
    insertSource(c, asset);
    return c;
}

TEST(AudioReader, UnscaledSoundPassesUntouchedToTheLastSample) {
    TempDir dir;
    auto path = makeSound(dir, "tone", "0.5*sin(2*PI*440*t)", 2.0);
    auto asset = Asset::assetWithURL(path);
    ASSERT_FALSE(asset->error()) << testing::textOf(asset->error());
    auto reader = CompositionAudioReader::make(audioOnly(*asset));
    ASSERT_TRUE(reader);
    auto got = readAll(*reader);
    auto expected = decodeWithCLI(dir, path);
    ASSERT_EQ(got.size(), 2u * 2 * kRate);
    ASSERT_EQ(expected.size(), got.size());
    float worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::fabs(got[i] - expected[i]));
    EXPECT_LT(worst, 1e-4f);
    EXPECT_FALSE(reader->error());
}

TEST(AudioReader, SlowedToneKeepsItsPitchAndTheWorkedExampleLasts4Seconds) {
    TempDir dir;
    auto path = makeSound(dir, "tone", "0.5*sin(2*PI*440*t)", 3.0);
    auto asset = Asset::assetWithURL(path);
    auto c = audioOnly(*asset);
    std::vector<double> speeds(30, 1.0);
    std::fill(speeds.begin() + 10, speeds.begin() + 20, 0.5);
    retime(c, speeds);
    auto reader = CompositionAudioReader::make(c);
    auto got = readAll(*reader);
    ASSERT_EQ(got.size(), 2u * 4 * kRate);
    for (auto [from, to] : {std::pair{0.1, 0.9}, {1.2, 2.8}, {3.1, 3.9}}) {
        double hz = zeroCrossingHz(left(got, from, to), kRate);
        EXPECT_NEAR(hz, 440.0, 440.0 * 0.02) << from;
        EXPECT_GT(peak(got, from, to), 0.3f) << from;
    }
}

TEST(AudioReader, ATempoChangeKeepsThePitchFromTheSlowestToTheFastest) {
    TempDir dir;
    // 440 Hz, and a deep voice's 85 Hz, whose period is longer than a stretcher window's overlap.
    for (double hz : {440.0, 85.0}) {
        auto asset =
            Asset::assetWithURL(makeSound(dir, "tone" + std::to_string(int(hz)),
                                          "0.5*sin(2*PI*" + std::to_string(hz) + "*t)", 3.0));
        for (double speed : {0.3, 0.5, 2.0, 3.0}) {
            auto c = audioOnly(*asset);
            retime(c, std::vector<double>(30, speed));
            auto got = readAll(*CompositionAudioReader::make(c));
            const double out = 3.0 / speed;
            EXPECT_NEAR(zeroCrossingHz(left(got, 0.1 * out, 0.9 * out), kRate), hz, hz * 0.02)
                << hz << " Hz at " << speed;
            EXPECT_NEAR(peak(got, 0.1 * out, 0.9 * out), 0.5f, 0.05f) << hz << " Hz at " << speed;
        }
    }
}

TEST(AudioReader, SpeedChangesDoNotClick) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeSound(dir, "tone", "0.5*sin(2*PI*440*t)", 3.0));
    auto c = audioOnly(*asset);
    // Normal, slowed, sped up, normal, slowest, fastest, normal: every kind of boundary.
    std::vector<double> speeds(30, 1.0);
    std::fill(speeds.begin() + 3, speeds.begin() + 8, 0.5);
    std::fill(speeds.begin() + 8, speeds.begin() + 13, 2.0);
    std::fill(speeds.begin() + 16, speeds.begin() + 21, 0.3);
    std::fill(speeds.begin() + 21, speeds.begin() + 26, 3.0);
    retime(c, speeds);
    auto got = readAll(*CompositionAudioReader::make(c));
    // A 440 Hz tone at 0.5 moves at most 0.029 from one sample to the next; a click jumps.
    float worst = 0;
    double where = 0;
    for (size_t i = 1; i < got.size() / 2; ++i) {
        float step = std::fabs(got[2 * i] - got[2 * (i - 1)]);
        if (step > worst) {
            worst = step;
            where = static_cast<double>(i) / kRate;
        }
    }
    EXPECT_LT(worst, 0.06f) << "at " << where << " s";
}

TEST(AudioReader, ManyAlternatingRunsDoNotDrift) {
    TempDir dir;
    // 5 slices at 1, 60 runs alternating 0.5× and 2×, then 20 slices at 1: 8.5 s of source.
    std::vector<double> speeds(5, 1.0);
    for (int i = 0; i < 60; ++i)
        speeds.push_back(i % 2 ? 2.0 : 0.5);
    speeds.insert(speeds.end(), 20, 1.0);
    // The click inside the runs sits in a slowed one: a sped-up run may skip a 1 ms click.
    const double inRun = 3.15, tail = 7.55;
    auto path = makeClicks(dir, "clicks", {0.25, inRun, tail}, 8.5);
    auto asset = Asset::assetWithURL(path);
    auto c = audioOnly(*asset);
    retime(c, speeds);
    double duration = mappedTime(speeds, 8.5);
    EXPECT_NEAR(c.playbackDuration().seconds(), duration, 1e-9);

    auto reader = CompositionAudioReader::make(c);
    auto got = readAll(*reader);
    EXPECT_EQ(static_cast<int64_t>(got.size() / 2), std::llround(duration * kRate));
    // Before and after the runs the sound is where it belongs to the millisecond; after 60 runs
    // that proves nothing drifted.
    for (double click : {0.25, tail}) {
        double expected = mappedTime(speeds, click);
        EXPECT_NEAR(onsetAfter(got, expected - 0.05), expected, 0.001) << "click at " << click;
    }
    // Inside a slowed run the click is heard where it belongs too: the stretcher's windows are
    // short and their latency taken off.
    double expected = mappedTime(speeds, inRun);
    EXPECT_NEAR(onsetAfter(got, expected - 0.06), expected, 0.010);
    // The hum runs to the very end: nothing was lost to the stretcher.
    EXPECT_GT(peak(got, duration - 0.02, duration), 0.01f);
}

TEST(AudioReader, MusicLoopsUnderALongerVideoAtItsOwnSpeed) {
    TempDir dir;
    auto video = Asset::assetWithURL(
        makeClip(dir, "video", {.seconds = 7, .width = 160, .height = 90, .audio = false}));
    auto music = Asset::assetWithURL(makeClicks(dir, "music", {0.5}, 3.0));
    MutableComposition c;
    insertSource(c, *video);
    auto musicTrack = c.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    const TimeRange T = c.tracks()[0]->timeRange();
    auto source = music->firstTrack(MediaType::audio);
    std::vector<double> starts;
    for (MediaTime p = MediaTime::zero(); p < T.end(); p = p + source->timeRange.duration) {
        starts.push_back(p.seconds());
        ASSERT_TRUE(musicTrack->insertTimeRange(T, source, p));
    }
    ASSERT_EQ(starts, (std::vector<double>{0, 3, 6}));

    auto reader = CompositionAudioReader::make(c);
    auto got = readAll(*reader);
    EXPECT_EQ(got.size(), 2u * 7 * kRate);
    for (double expected : {0.5, 3.5, 6.5})
        EXPECT_NEAR(onsetAfter(got, expected - 0.05), expected, 0.002);
}

TEST(AudioReader, SeekingLandsOnTheSameSamplesAsPlayingThrough) {
    TempDir dir;
    auto path = makeSound(dir, "sweep", "0.4*sin(2*PI*(200+300*t)*t)", 3.0);
    auto asset = Asset::assetWithURL(path);
    auto c = audioOnly(*asset);
    auto reader = CompositionAudioReader::make(c);
    auto through = readAll(*reader);
    for (double t : {1.234, 0.1, 2.5}) {
        ASSERT_TRUE(reader->seek(MediaTime::makeWithSeconds(t, kRate)));
        std::vector<float> chunk(2 * 4800);
        ASSERT_EQ(reader->read(chunk.data(), 4800), 4800);
        size_t base = static_cast<size_t>(std::llround(t * kRate)) * 2;
        float worst = 0;
        for (size_t i = 0; i < chunk.size(); ++i)
            worst = std::max(worst, std::fabs(chunk[i] - through[base + i]));
        EXPECT_LT(worst, 1e-5f) << t;
    }
    // Seeking into a slowed stretch restarts the stretcher there: sound, not silence.
    std::vector<double> speeds(30, 0.5);
    retime(c, speeds);
    auto slowed = CompositionAudioReader::make(c);
    ASSERT_TRUE(slowed->seek(MediaTime::makeWithSeconds(3.0, 600)));
    std::vector<float> chunk(2 * 9600);
    ASSERT_EQ(slowed->read(chunk.data(), 9600), 9600);
    EXPECT_GT(peak(chunk, 0.05, 0.2), 0.2f);
}

TEST(AudioReader, VolumesFollowTheMixAndAReplacedMixTakesEffect) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeSound(dir, "tone", "0.8*sin(2*PI*440*t)", 2.0));
    auto c = audioOnly(*asset);
    auto reader = CompositionAudioReader::make(c);
    auto quiet = std::make_shared<AudioMix>();
    AudioMixInputParameters p(c.tracks()[0]->trackID());
    p.setVolumeRamp(0.25f, 0.25f, {MediaTime::zero(), c.duration()});
    quiet->inputParameters.push_back(p);
    reader->setAudioMix(quiet);
    std::vector<float> chunk(2 * 24000);
    ASSERT_EQ(reader->read(chunk.data(), 24000), 24000);
    EXPECT_NEAR(peak(chunk, 0.0, 0.5), 0.2f, 0.01f);
    auto muted = std::make_shared<AudioMix>();
    AudioMixInputParameters m(c.tracks()[0]->trackID());
    m.setVolumeRamp(0.0f, 0.0f, {MediaTime::zero(), c.duration()});
    muted->inputParameters.push_back(m);
    reader->setAudioMix(muted);
    ASSERT_EQ(reader->read(chunk.data(), 24000), 24000);
    EXPECT_EQ(peak(chunk, 0.0, 0.5), 0.0f);
    reader->setAudioMix(nullptr);
    ASSERT_EQ(reader->read(chunk.data(), 24000), 24000);
    EXPECT_NEAR(peak(chunk, 0.0, 0.5), 0.8f, 0.01f);
}

TEST(AudioReader, GapsAndRangesPastTheFileAreSilent) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeSound(dir, "tone", "0.5*sin(2*PI*440*t)", 2.0));
    // The track claims 3 s though the file holds 2 s of sound.
    auto longer = std::make_shared<AssetTrack>(*asset->firstTrack(MediaType::audio));
    longer->timeRange.duration = at600(3.0);
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    ASSERT_TRUE(track->insertTimeRange({MediaTime::zero(), at600(3.0)}, longer, at600(1.0)));
    auto reader = CompositionAudioReader::make(c);
    auto got = readAll(*reader);
    ASSERT_EQ(got.size(), 2u * 4 * kRate);
    EXPECT_EQ(peak(got, 0.0, 1.0), 0.0f);
    EXPECT_GT(peak(got, 1.0, 3.0), 0.4f);
    EXPECT_EQ(peak(got, 3.01, 4.0), 0.0f);
    EXPECT_FALSE(reader->error()) << testing::textOf(reader->error());
}

TEST(AudioReader, ATruncatedSourceIsReportedNotHidden) {
    TempDir dir;
    // The index comes first, so the file still opens and declares its full length.
    std::string path = dir.file("tone.m4a");
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                         "sine=frequency=440:sample_rate=48000:duration=4 -c:a aac -ac 2 "
                         "-movflags +faststart \"" +
                         path + "\""),
              0);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    auto asset = Asset::assetWithURL(path);
    ASSERT_TRUE(asset->firstTrack(MediaType::audio)) << testing::textOf(asset->error());
    auto reader = CompositionAudioReader::make(audioOnly(*asset));
    readAll(*reader);
    // The decoder's own words reach the mix, with the file they are about.
    const std::string text = testing::textOf(reader->error());
    EXPECT_EQ(text.rfind(path + ": the sound ends at ", 0), 0u) << text;
    EXPECT_NE(text.find("it is damaged or truncated"), std::string::npos) << text;
}

// A sine of `level` in the given channel layout ("mono", "5.1"), every channel alike.
std::string makeLayoutTone(const TempDir& dir, const std::string& layout, double level) {
    std::string path = dir.file("tone-" + layout + ".wav");
    EXPECT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc='" +
                         std::to_string(level) + "*sin(2*PI*440*t)':s=48000:d=1:c=" + layout +
                         "\" -c:a pcm_f32le \"" + path + "\""),
              0);
    return path;
}

double decibels(double ratio) {
    return 20 * std::log10(ratio);
}

TEST(AudioReader, MonoReachesBothSidesAtItsOwnLevel) {
    TempDir dir;
    auto asset = Asset::assetWithURL(makeLayoutTone(dir, "mono", 0.5));
    ASSERT_EQ(asset->firstTrack(MediaType::audio)->channelCount, 1);
    auto reader = CompositionAudioReader::make(audioOnly(*asset));
    auto got = readAll(*reader);
    ASSERT_EQ(got.size(), 2u * kRate);
    for (int channel = 0; channel < 2; ++channel) {
        float p = 0;
        for (size_t i = channel; i < got.size(); i += 2)
            p = std::max(p, std::fabs(got[i]));
        EXPECT_NEAR(decibels(p / 0.5), 0.0, 0.1) << "channel " << channel;
    }
}

TEST(AudioReader, WideLayoutsAreMixedDownWithoutClipping) {
    TempDir dir;
    // Six channels at 0.9 each would sum far past full scale.
    auto asset = Asset::assetWithURL(makeLayoutTone(dir, "5.1", 0.9));
    ASSERT_EQ(asset->firstTrack(MediaType::audio)->channelCount, 6);
    auto reader = CompositionAudioReader::make(audioOnly(*asset));
    auto got = readAll(*reader);
    ASSERT_EQ(got.size(), 2u * kRate);
    float p = 0;
    int flat = 0;  // samples held at full scale: the mark of clipping
    for (float v : got) {
        p = std::max(p, std::fabs(v));
        flat += std::fabs(v) >= 0.999f;
    }
    EXPECT_LT(p, 0.999f);
    EXPECT_GT(p, 0.3f);
    EXPECT_EQ(flat, 0);
    // Still a clean tone: the mix-down scaled it, it did not square it off.
    EXPECT_NEAR(zeroCrossingHz(left(got, 0.1, 0.9), kRate), 440.0, 440.0 * 0.02);
}

TEST(AudioReader, AnMp3RepeatsEveryDecodedLengthWithoutSilenceAtTheJoins) {
    TempDir dir;
    std::string mp3 = dir.file("music.mp3");
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                         "sine=frequency=440:sample_rate=44100:duration=3 -ac 2 -c:a libmp3lame "
                         "-b:a 128k \"" +
                         mp3 + "\""),
              0);
    auto music = Asset::assetWithURL(mp3);
    auto source = music->firstTrack(MediaType::audio);
    ASSERT_TRUE(source) << testing::textOf(music->error());
    // The container counts the encoder's delay and padding; the sound is 3 s exactly.
    EXPECT_GT(std::atof(probe(mp3, "stream=duration", "a:0").c_str()), 3.01);
    EXPECT_EQ(source->timeRange.duration, MediaTime::make(3, 1));

    auto video = Asset::assetWithURL(
        makeClip(dir, "video", {.seconds = 10, .width = 160, .height = 90, .audio = false}));
    MutableComposition c;
    insertSource(c, *video);
    auto track = c.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    const TimeRange T = c.tracks()[0]->timeRange();
    for (MediaTime p = MediaTime::zero(); p < T.end(); p = p + source->timeRange.duration)
        ASSERT_TRUE(track->insertTimeRange(T, source, p));
    auto got = readAll(*CompositionAudioReader::make(c));
    ASSERT_EQ(got.size(), 2u * 10 * kRate);
    // The longest stretch of silence: a 440 Hz tone never stays near zero for 1 ms.
    size_t longest = 0, run = 0, where = 0;
    for (size_t i = 0; i < got.size() / 2; ++i) {
        run = std::fabs(got[2 * i]) < 1e-3f ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            where = i;
        }
    }
    EXPECT_LE(longest, static_cast<size_t>(kRate / 1000)) << "silent up to " << where / 48000.0;
    // No dip at a join either: each millisecond around it is as loud as the middle of the tone.
    const float level = peak(got, 1.0, 2.0);
    for (double join : {3.0, 6.0, 9.0})
        for (double t = join - 0.005; t < join + 0.005; t += 0.001)
            EXPECT_GT(peak(got, t, t + 0.001), 0.9f * level) << t;
}

}  // namespace
}  // namespace vantro
