#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/TestMedia.h"

namespace vantro::testing {

// A PulseAudio server of our own with one null output (48 kHz), on a socket in a temporary
// folder. PULSE_SERVER is left to the test: set it before the code under test looks for a server.
class NullSoundServer {
  public:
    explicit NullSoundServer(const TempDir& dir) : socket_(dir.file("pulse-native")) {
        const std::string runtime = dir.file("pulse-runtime");
        std::filesystem::create_directories(runtime);
        setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
        setenv("PULSE_STATE_PATH", runtime.c_str(), 1);
        const std::string cmd =
            "pulseaudio --daemonize=yes --use-pid-file=yes -n --exit-idle-time=-1 "
            "--disallow-exit=no --log-target=stderr --log-level=error "
            "--load='module-null-sink sink_name=vantro_null rate=48000' "
            "--load='module-native-protocol-unix auth-anonymous=1 socket=" +
            socket_ + "' 2>/dev/null";
        if (runCommand(cmd) != 0)
            return;
        server_ = "unix:" + socket_;
        for (int i = 0; i < 100; ++i) {
            if (runCommand(pactl("info") + " >/dev/null 2>&1") == 0) {
                ok_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~NullSoundServer() {
        if (!server_.empty())
            runCommand(pactl("exit") + " >/dev/null 2>&1");
    }
    NullSoundServer(const NullSoundServer&) = delete;
    NullSoundServer& operator=(const NullSoundServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& server() const { return server_; }
    // A command line with PULSE_SERVER set to this server.
    std::string withServer(const std::string& command) const {
        return "PULSE_SERVER=" + server_ + " " + command;
    }
    std::string pactl(const std::string& args) const { return withServer("pactl " + args); }

  private:
    std::string socket_, server_;
    bool ok_ = false;
};

}  // namespace vantro::testing
