#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "App/DeviceSoundWarmup.h"
#include "Media/AudioOutput.h"
#include "Media/pulse/PulseAudioOutput.h"
#include "support/NullSoundServer.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using vantro::testing::NullSoundServer;
using vantro::testing::TempDir;

bool waitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The sound server's connections from Vantro (pactl's own is named otherwise).
int vantroClients(const NullSoundServer& sound) {
    return std::atoi(vantro::testing::commandOutput(sound.pactl("list clients") +
                                                    " | grep -c 'application.name = \"Vantro\"'")
                         .c_str());
}

// A player's output made once the warm-up holds the stream shares it: no second connection to
// the server (that connection is what the main thread would otherwise wait for).
TEST(DeviceSoundWarmup, AnOutputMadeAfterItSharesTheOpenStreamWithoutConnectingAgain) {
    TempDir dir;
    NullSoundServer sound(dir);
    if (!sound.ok())
        GTEST_SKIP() << "no PulseAudio server with a null output could be started here";
    setenv("PULSE_SERVER", sound.server().c_str(), 1);
    {
        DeviceSoundWarmup warmup;
        EXPECT_EQ(vantroClients(sound), 0);
        warmup.start();
        warmup.finish();
        ASSERT_TRUE(warmup.holdsStream());
        EXPECT_EQ(vantroClients(sound), 1);
        auto output = PulseAudioOutput::make(48000);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(vantroClients(sound), 1) << "the output connected to the server again";
    }
    EXPECT_TRUE(waitFor([&] { return vantroClients(sound) == 0; }))
        << "the stream outlived the warm-up and its last output";
}

TEST(DeviceSoundWarmup, WithoutAServerItKeepsNothing) {
    TempDir dir;
    setenv("PULSE_SERVER", ("unix:" + dir.file("no-server")).c_str(), 1);
    DeviceSoundWarmup warmup;
    warmup.start();
    warmup.finish();
    EXPECT_FALSE(warmup.holdsStream());
}

}  // namespace
}  // namespace vantro
