#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "Media/AudioOutputClockOnly.h"
#include "Media/qt/QtAudioOutput.h"

namespace vantro {
namespace {

// With the device output installed, a player still gets a working clock: the device's when the
// machine has one, the clock-only output's when it has none (as on CI).
TEST(QtAudioOutput, InstalledFactoryGivesAnOutputWhoseClockRuns) {
    int argc = 1;
    char name[] = "vantro_playback_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    installQtAudioOutput();
    auto output = makeAudioOutput(48000);
    setAudioOutputFactory(nullptr);
    ASSERT_TRUE(output);
    std::atomic<int64_t> pulled{0};
    output->setSource(
        [&](float* out, int frames) {
            std::fill(out, out + frames * 2, 0.0f);
            pulled += frames;
            return frames;
        },
        nullptr);
    output->resume();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (output->framesPlayed() < 4800 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    output->pause();
    EXPECT_GE(output->framesPlayed(), 4800);
    EXPECT_LE(output->framesPlayed(), pulled.load());
    int64_t frozen = output->framesPlayed();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(output->framesPlayed() - frozen, 4800) << "at most the device buffer drains";
}

}  // namespace
}  // namespace vantro
