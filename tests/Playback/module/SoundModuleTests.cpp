// The sound device's outputs as the editor has them: a module opened while the program runs.
// This program links neither Qt Multimedia nor libpulse, as the editor does not.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Media/AudioOutputClockOnly.h"
#include "Media/SoundOutputs.h"
#include "support/NullSoundServer.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// Plays silence until the output's clock has counted a tenth of a second of it heard.
bool plays(AudioOutput& output) {
    std::atomic<int64_t> pulled{0};
    output.setSource(
        [&](float* out, int frames) {
            std::fill(out, out + frames * 2, 0.0f);
            pulled += frames;
            return frames;
        },
        nullptr);
    output.resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (output.framesPlayed() < 4800 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    output.pause();
    return output.framesPlayed() >= 4800 && output.framesPlayed() <= pulled;
}

TEST(SoundModule, EachOutputPlaysOnTheDeviceOnceTheModuleHasLoaded) {
    testing::TempDir dir;
    testing::NullSoundServer sound(dir);
    if (!sound.ok())
        GTEST_SKIP() << "no PulseAudio server with a null output could be started here";
    setenv("PULSE_SERVER", sound.server().c_str(), 1);
    int argc = 1;
    char name[] = "vantro_sound_module_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_FALSE(mapped("libQt6Multimedia"))
        << "nothing of the sound device before it is asked for";
    EXPECT_FALSE(mapped("libpulse.so"));

    SoundOutputs::useModule(VANTRO_SOUND_MODULE_PATH);
    SoundOutputs::preload();
    const SoundOutputs* outputs = SoundOutputs::current();
    ASSERT_TRUE(outputs) << SoundOutputs::moduleError().value_or("");
    EXPECT_TRUE(mapped("libQt6Multimedia"));
    EXPECT_TRUE(mapped("libpulse.so"));

    auto pulse = outputs->pulse(48000);
    ASSERT_TRUE(pulse) << "the PulseAudio output does not reach the server";
    EXPECT_TRUE(plays(*pulse)) << "no sound heard through PulseAudio";
    pulse.reset();
    auto qt = outputs->qt(48000);
    ASSERT_TRUE(qt) << "Qt's sink sees no device";
    EXPECT_TRUE(plays(*qt)) << "no sound heard through Qt's sink";
    qt.reset();

    // New players get the device (PulseAudio first), not the clock alone.
    installDeviceSound();
    auto chosen = makeAudioOutput(48000);
    setAudioOutputFactory({});
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(dynamic_cast<AudioOutputClockOnly*>(chosen.get()));
    EXPECT_TRUE(plays(*chosen));
}

TEST(SoundModule, AModuleThatCannotBeLoadedLeavesTheClockWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded yet
    EXPECT_EXIT(
        {
            SoundOutputs::useModule("/nonexistent/libvantro_sound.so");
            SoundOutputs::preload();
            installDeviceSound();
            auto output = makeAudioOutput(48000);
            const auto why = SoundOutputs::moduleError();
            const bool said = output && dynamic_cast<AudioOutputClockOnly*>(output.get()) &&
                              !SoundOutputs::current() && why &&
                              why->find("/nonexistent/libvantro_sound.so") != std::string::npos;
            std::exit(said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "could not be loaded, the preview plays silently");
}

}  // namespace
}  // namespace vantro
