/*
 * Checks the ring between the audio reader and the output by pulling a sound whose samples number
 * themselves, so a lost, repeated or misplaced frame shows as a wrong value. makeRing() starts a
 * ring over a RampAudioReader, pull() takes frames out in small periods and waits when it runs
 * dry, and the tests compare the result with runs of the ramp. The ring shares the looping flag
 * with the fixture and reports failures through a callback that fills a locked list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Media/PlayerAudioRing.h"
#include "PlaybackFakes.h"

namespace vantro {
namespace {

constexpr int kRate = 48000;

// Sample i of the sound is i + 1 (left) and −(i + 1) (right), so order, gaps and silence show.
// Reading fails at `failAtFrame` when it is given.
class RampAudioReader final : public CompositionAudioReader {
  public:
    RampAudioReader(int64_t frames, int64_t failAtFrame) : frames_(frames), failAt_(failAtFrame) {}
    int sampleRate() const override { return kRate; }
    void setAudioMix(std::shared_ptr<const AudioMix>) override {}
    bool seek(MediaTime t) override {
        position_ = static_cast<int64_t>(std::llround(t.seconds() * kRate));
        return true;
    }
    int read(float* out, int frames) override {
        // The failure point acts as an earlier end: at position 23900, failing at 24000, a read of
        // 480 gives 100 frames and sets the error. After a seek past the end the count is clamped
        // to 0.
        int64_t end = failAt_ >= 0 ? std::min(frames_, failAt_) : frames_;
        int n = static_cast<int>(std::clamp<int64_t>(end - position_, 0, frames));
        for (int i = 0; i < n; ++i) {
            // Counting from 1 keeps the first sample apart from silence. A float holds whole
            // numbers exactly up to 16777216, far above the 144000 samples of a 3 s sound.
            out[2 * i] = static_cast<float>(position_ + i + 1);
            out[2 * i + 1] = -out[2 * i];
        }
        position_ += n;
        if (n < frames && failAt_ >= 0)
            error_ = MediaError("the disk went away");
        return n;
    }
    std::optional<MediaError> error() const override { return error_; }
    MediaTime duration() const override { return MediaTime::make(frames_, kRate); }

  private:
    int64_t frames_;
    int64_t failAt_;
    int64_t position_ = 0;
    std::optional<MediaError> error_;
};

struct RingFixture : ::testing::Test {
    std::atomic<bool> looping{false};
    std::mutex mutex;
    std::vector<std::string> failures;

    std::unique_ptr<PlayerAudioRing> makeRing(double seconds, bool withSound = true,
                                              int64_t failAtFrame = -1) {
        auto item = PlayerItem::make(testing::fakeComposition(seconds, withSound));
        auto frames = static_cast<int64_t>(std::llround(seconds * kRate));
        auto ring = std::make_unique<PlayerAudioRing>(
            item,
            [frames, failAtFrame](const MutableComposition&, int) {
                return std::make_unique<RampAudioReader>(frames, failAtFrame);
            },
            kRate, looping,
            [this](const MediaError& error) {
                std::lock_guard lock(mutex);
                failures.push_back(error.message());
            });
        // The ring is running before the test gets it, so looping has to be set before makeRing()
        // if it should hold from the first sample.
        ring->start();
        return ring;
    }

    // Pulls in 10 ms periods, as an output would, until `frames` came (waiting out the ring
    // running dry); the left channel of what came.
    static std::vector<float> pull(PlayerAudioRing& ring, int frames) {
        std::vector<float> left;
        std::vector<float> period(2 * 480);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (static_cast<int>(left.size()) < frames &&
               std::chrono::steady_clock::now() < deadline) {
            // Asks for no more than is missing, so nothing beyond frames leaves the ring. After 5
            // s the result is returned short, which the callers test by its size.
            int want = std::min(480, frames - static_cast<int>(left.size()));
            int got = ring.pull(period.data(), want);
            for (int i = 0; i < got; ++i) {
                EXPECT_EQ(period[2 * i + 1], -period[2 * i]) << "the sides stay together";
                left.push_back(period[2 * i]);
            }
            if (got < want)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return left;
    }
};

TEST_F(RingFixture, PulledSoundIsTheReadSoundInOrderThroughSeeksEndsAndLoops) {
    // What comes out: runs of the ramp (first frame, count), or silence (first frame 0).
    struct Run {
        int64_t first;  // of the ramp, 0-based; −1: silence
        int frames;
    };
    struct Case {
        const char* name;
        double seconds;
        bool looping;
        double seekSeconds;  // < 0: none
        std::vector<Run> runs;
    };
    // Counts follow the read-ahead, so the plain case wraps whatever its length; 77 ends it off a
    // boundary. Five rings and 77 frames must fit into 3 s, which allows a read-ahead of just
    // under 0.6 s.
    const int ring = static_cast<int>(kRate * PlayerAudioRing::kReadAheadSeconds);
    const Case cases[] = {
        // Several times round the ring.
        {"plain", 3, false, -1, {{0, 5 * ring + 77}}},
        {"after a seek", 3, false, 1.0, {{kRate, 2 * ring}}},
        {"past the end: silence", 0.5, false, -1, {{0, kRate / 2}, {-1, ring}}},
        {"looping: no gap", 0.5, true, -1, {{0, kRate / 2}, {0, kRate / 2}, {0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        looping = c.looping;
        auto sound = makeRing(c.seconds);
        // The ring may hold sound from the start by now; the first sample out must still be 48001,
        // so the seek has to drop it.
        if (c.seekSeconds >= 0)
            sound->seek(MediaTime::makeWithSeconds(c.seekSeconds, 600));
        int total = 0;
        for (const Run& run : c.runs)
            total += run.frames;
        std::vector<float> heard = pull(*sound, total);
        ASSERT_EQ(static_cast<int>(heard.size()), total);
        size_t at = 0;
        for (const Run& run : c.runs)
            for (int i = 0; i < run.frames; ++i, ++at) {
                float expected = run.first < 0 ? 0.0f : static_cast<float>(run.first + i + 1);
                ASSERT_EQ(heard[at], expected) << "frame " << at;
            }
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(RingFixture, WithoutSoundEveryPullIsSilenceInFull) {
    auto sound = makeRing(1, false);
    // Filled with 7 so that the zeros found later must have been written by the pull.
    std::vector<float> period(2 * 480, 7.0f);
    ASSERT_TRUE(testing::waitUntil([&] { return sound->pull(period.data(), 480) == 480; }));
    EXPECT_TRUE(std::all_of(period.begin(), period.end(), [](float v) { return v == 0.0f; }));
    looping = true;  // a loop of no sound still lets the clock run
    EXPECT_EQ(sound->pull(period.data(), 480), 480);
}

TEST_F(RingFixture, AReadingFailureIsReportedAsASoundFailure) {
    auto sound = makeRing(3, true, kRate / 2);
    std::vector<float> heard = pull(*sound, kRate / 2);
    ASSERT_EQ(static_cast<int>(heard.size()), kRate / 2);
    // Frame 23999 is the last before the failure and has the value 24000: sound read before an
    // error is still delivered.
    EXPECT_EQ(heard.back(), static_cast<float>(kRate / 2));
    ASSERT_TRUE(testing::waitUntil([&] {
        std::lock_guard lock(mutex);
        return !failures.empty();
    }));
    std::lock_guard lock(mutex);
    // The prefix comes from the ring, as the reader's message does not have it.
    EXPECT_EQ(failures.front(), "sound: the disk went away");
}

}  // namespace
}  // namespace vantro
