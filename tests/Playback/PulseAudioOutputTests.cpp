#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "Media/pulse/PulseAudioOutput.h"
#include "support/NullSoundServer.h"
#include "support/ScopedEnv.h"

namespace vantro {
namespace {

using vantro::testing::NullSoundServer;
using vantro::testing::runCommand;
using vantro::testing::ScopedEnv;
using vantro::testing::TempDir;

constexpr int kRate = 48000;
// The source's sound is a ramp: every frame's value names its frame (modulo the period), so a
// recording of the sink tells which frames were heard and which never were.
constexpr int kRampPeriod = 4000;
constexpr float kRampStep = 1.0f / 4096;

float rampValue(int64_t frame) {
    return static_cast<float>(frame % kRampPeriod + 1) * kRampStep;
}

class PulseAudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (runCommand("command -v pulseaudio pactl parec >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "PulseAudio is not installed";
        server_.emplace(dir_);
        if (!server_->ok())
            GTEST_SKIP() << "no PulseAudio server with a null output could be started here";
        env_.emplace("PULSE_SERVER", server_->server());
    }

    // An output playing the ramp; `pulled` counts the frames it took.
    std::shared_ptr<AudioOutput> rampOutput() {
        auto output = PulseAudioOutput::make(kRate);
        if (!output)
            return nullptr;
        output->setSource(
            [this](float* out, int frames) {
                const int64_t first = pulled_.load();
                for (int i = 0; i < frames; ++i)
                    out[2 * i] = out[2 * i + 1] = rampValue(first + i);
                pulled_ += frames;
                return frames;
            },
            nullptr);
        return output;
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    TempDir dir_;
    std::optional<NullSoundServer> server_;
    std::optional<ScopedEnv> env_;
    std::atomic<int64_t> pulled_{0};
};

TEST_F(PulseAudioOutputTest, NoServerGivesNoOutput) {
    ScopedEnv none("PULSE_SERVER", "unix:" + dir_.file("no-server-here"));
    EXPECT_EQ(PulseAudioOutput::make(kRate), nullptr);
}

// The clock counts what the server says is heard: it stands while paused, and it lags what was
// handed over by the buffer the server keeps, however large that is.
TEST_F(PulseAudioOutputTest, ClockCountsOnlyWhatTheServerHasPlayed) {
    struct Case {
        const char* latencyMsec;  // PULSE_LATENCY_MSEC: the buffer the server is asked to keep
        int64_t minimumLagFrames;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"200", kRate / 10}}) {
        SCOPED_TRACE(c.latencyMsec ? c.latencyMsec : "default buffer");
        ScopedEnv latency("PULSE_LATENCY_MSEC",
                          c.latencyMsec ? std::optional<std::string>(c.latencyMsec) : std::nullopt);
        pulled_ = 0;
        auto output = rampOutput();
        ASSERT_NE(output, nullptr) << "the server did not take the stream";
        output->resume();
        ASSERT_TRUE(waitFor([&] { return output->framesPlayed() > kRate; }))
            << "the clock does not run";
        const int64_t heard = output->framesPlayed();
        const int64_t handed = pulled_.load();
        EXPECT_LE(heard, handed);
        EXPECT_GE(handed - heard, c.minimumLagFrames) << "sound still buffered counts as heard";
        output->pause();
        const int64_t paused = output->framesPlayed();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(output->framesPlayed(), paused) << "the clock runs while paused";
        output->resume();
        EXPECT_TRUE(waitFor([&] { return output->framesPlayed() > paused + kRate / 4; }))
            << "the clock does not run again after a pause";
    }
}

// A flush drops the sound the server still holds: the sink's recording skips the frames queued
// at the flush, and then goes on with the source's next frames on the same stream.
TEST_F(PulseAudioOutputTest, FlushDiscardsQueuedSoundAndPlaysOn) {
    const std::string recording = dir_.file("sink.raw");
    const std::string pid = dir_.file("parec.pid");
    ASSERT_EQ(runCommand(server_->withServer("parec -d vantro_null.monitor --format=float32le "
                                             "--rate=48000 --channels=1 --raw '" +
                                             recording + "' & echo $! > '" + pid + "'")),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto output = rampOutput();
    ASSERT_NE(output, nullptr);
    output->resume();
    ASSERT_TRUE(waitFor([&] { return output->framesPlayed() > kRate / 2; }));
    const int64_t heardAtFlush = output->framesPlayed();
    output->flush();
    EXPECT_TRUE(waitFor([&] { return output->framesPlayed() > heardAtFlush + kRate / 2; }))
        << "the clock does not run on after a flush";
    output.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runCommand("kill $(cat '" + pid + "')");

    std::ifstream in(recording, std::ios::binary);
    std::vector<float> samples;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        samples.push_back(v);
    std::vector<int> frames;  // the ramp's frame numbers heard, in order (silence left out)
    for (float v : samples) {
        const int step = static_cast<int>(std::lround(v / kRampStep));
        if (step >= 1)
            frames.push_back(step - 1);
    }
    ASSERT_GT(frames.size(), static_cast<size_t>(kRate / 2)) << "the sink heard too little";
    std::vector<int> skips;
    for (size_t i = 1; i < frames.size(); ++i) {
        const int step = (frames[i] - frames[i - 1] + kRampPeriod) % kRampPeriod;
        if (step != 1)
            skips.push_back(step - 1);
    }
    ASSERT_EQ(skips.size(), 1u) << "expected one skip, at the flush";
    EXPECT_GT(skips[0], 0);
}

}  // namespace
}  // namespace vantro
