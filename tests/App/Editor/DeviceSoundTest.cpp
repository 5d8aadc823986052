/*
 * Checks that the preview's clock is driven by the sound device, using a private PulseAudio server
 * with a null output. The test plays a clip, suspends the output and expects the clock to stop,
 * then resumes it and measures the pace. The server has to answer before Qt first looks for
 * devices, and the test is skipped where none can be started.
 */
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
#include "Media/qt/QtAudioOutput.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using vantro::testing::runCommand;
using vantro::testing::TempDir;

// A PulseAudio server of our own with one null output, on a socket in a temporary folder.
class NullSoundServer {
  public:
    explicit NullSoundServer(const TempDir& dir) : socket_(dir.file("pulse-native")) {
        const std::string runtime = dir.file("pulse-runtime");
        std::filesystem::create_directories(runtime);
        // Keeps the server's runtime and state files in the temporary folder, apart from those of
        // the user's own sound server.
        setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
        setenv("PULSE_STATE_PATH", runtime.c_str(), 1);
        // -n skips the default startup script, so only the two modules named here are loaded. The
        // idle time of -1 keeps the server up without clients, and disallow-exit=no lets the
        // destructor end it.
        const std::string cmd =
            "pulseaudio --daemonize=yes --use-pid-file=yes -n --exit-idle-time=-1 "
            "--disallow-exit=no --log-target=stderr --log-level=error "
            "--load='module-null-sink sink_name=vantro_null' "
            "--load='module-native-protocol-unix auth-anonymous=1 socket=" +
            socket_ + "' 2>/dev/null";
        if (runCommand(cmd) != 0)
            return;
        // Set before the server is known to answer, so the destructor also shuts down one that
        // started but never replied.
        server_ = "unix:" + socket_;
        // Up to 100 tries with 50 ms between them, about 5 s plus the time the commands take.
        for (int i = 0; i < 100; ++i) {
            if (runCommand(pactl("info") + " >/dev/null 2>&1") == 0) {
                ok_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~NullSoundServer() {
        // An empty address means no server was started here, and the exit command would have no
        // server of ours to go to.
        if (!server_.empty())
            runCommand(pactl("exit") + " >/dev/null 2>&1");
    }
    bool ok() const { return ok_; }
    const std::string& server() const { return server_; }
    std::string pactl(const std::string& args) const {
        // The variable is set for this one command and leaves the environment of the test process
        // alone.
        return "PULSE_SERVER=" + server_ + " pactl " + args;
    }

  private:
    std::string socket_, server_;
    bool ok_ = false;
};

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
