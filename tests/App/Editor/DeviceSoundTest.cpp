#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "App/AppDelegate.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/PlayersManager.h"
#include "Media/Asset.h"
#include "Media/Player.h"
#include "Media/SoundOutputs.h"
#include "Media/qt/QtAudioOutput.h"
#include "support/NullSoundServer.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using vantro::testing::NullSoundServer;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

double playerSeconds(const std::shared_ptr<Player>& player) {
    return player->currentTime().seconds();
}

TEST(DeviceSoundTest, PreviewClockFollowsTheSoundDevice) {
    TempDir dir;
    // Declared after the folder, so it is destroyed first and the server is told to exit before
    // the folder's object goes.
    NullSoundServer sound(dir);
    if (!sound.ok())
        GTEST_SKIP() << "no PulseAudio server with a null output could be started here";
    // Before Qt looks for devices for the first time.
    setenv("PULSE_SERVER", sound.server().c_str(), 1);
    test::qtTestApp();
    ASSERT_NE(QtAudioOutput::make(48000), nullptr) << "Qt does not see the null output";
    // Comes before the session is made, so its player gets its sound output from the device.
    installDeviceSound();

    vantro::testing::ClipOptions o;
    o.seconds = 8;
    const std::string clip = vantro::testing::makeClip(dir, "tone", o);
    EditingSession session;
    session.redactorMediator->videoAsset = Asset::assetWithURL(clip);
    ASSERT_TRUE(
        test::waitUntil([&] { return session.playersManager->videoPlayer().value() != nullptr; }));
    auto player = session.playersManager->videoPlayer().value();
    session.redactorMediator->isPlaying = true;
    // The null output holds about two seconds of sound before the first is "heard".
    EXPECT_TRUE(test::waitUntil([&] { return playerSeconds(player) > 0.3; }, 8000))
        << "the preview does not play on the device";

    // The device stops taking sound: the preview's clock stops with it (a wall clock would not).
    ASSERT_EQ(runCommand(sound.pactl("suspend-sink vantro_null 1")), 0);
    // Lets the clock settle after the suspension before the first reading is taken.
    test::spinFor(600);
    const double frozenFrom = playerSeconds(player);
    test::spinFor(1000);
    const double frozenTo = playerSeconds(player);
    // A clock running on its own would gain about 1 s over this wait, ten times what is allowed.
    EXPECT_LT(frozenTo - frozenFrom, 0.1) << "the clock ran on without the device";

    // The device plays again, and so does the clock, at the device's pace.
    ASSERT_EQ(runCommand(sound.pactl("suspend-sink vantro_null 0")), 0);
    // Waits until the clock moves again, so the delay of resuming does not count in the pace
    // measured next.
    EXPECT_TRUE(test::waitUntil([&] { return playerSeconds(player) > frozenTo + 0.05; }, 8000));
    const double resumedFrom = playerSeconds(player);
    test::spinFor(1500);
    // Accepts 1.15 to 1.85 s of playback for 1.5 s of waiting, which a stuck clock or one at
    // double speed would miss.
    EXPECT_NEAR(playerSeconds(player) - resumedFrom, 1.5, 0.35);
    session.redactorMediator->isPlaying = false;
    setAudioOutputFactory({});
}

}  // namespace
}  // namespace vantro
