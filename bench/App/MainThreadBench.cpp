// The main thread's budget in the real editor under an X server of its own: `vantro` runs with
// VANTRO_MAIN_THREAD_PROBE, which times every task of its event loop, while real X events open a
// 1080p video, play it, paint a speed stroke, switch tabs, hold an effect, apply a song and close
// the window. Prints the 99th percentile and the longest task of each stage (budget 8 ms).
// Run: vantro_main_thread_bench [--seconds N] [--probe FILE] [--sound]   (taskset -c 2,3 for two
// cores); --probe keeps the probe's task list in FILE (to lay beside a profile of the same run);
// --sound plays to a PulseAudio server of its own with a null output, as a desktop with sound
// would (without it the editor finds no server and plays timed by the clock).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/NullSoundServer.h"
#include "support/TestMedia.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vantro::testing::runCommand;

// Points of the 390 × 844 editor (one pixel a point under this X server).
constexpr int kPlayX = 26, kPlayY = 524;
constexpr int kDialX = 195, kDialY = 684;
constexpr int kSpeedTabX = 81, kEffectTabX = 195, kMusicTabX = 309, kTabY = 790;
constexpr int kFirstTileX = 49, kEffectTileY = 694, kMusicTileY = 537 + 224 - 16 - 40;

struct Stage {
    std::string name;
    int64_t fromNs = 0, toNs = 0;
    std::vector<double> ms, cpuMs;
    std::string longestWhat;
};

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string makeClip(const fs::path& dir) {
    const fs::path path = dir / "budget-1080p.mp4";
    const std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "testsrc2=size=1920x1080:rate=30:duration=20 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -c:v libx264 -preset "
        "ultrafast -g 30 -pix_fmt yuv420p -c:a aac -shortest \"" +
        path.string() + "\"";
    return runCommand(cmd) == 0 ? path.string() : std::string();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    int playSeconds = 4;
    std::string keepProbe;
    bool sound = false;
    for (int i = 1; i < argc; ++i)
        sound = sound || std::string(argv[i]) == "--sound";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--seconds")
            playSeconds = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--probe")
            keepProbe = argv[i + 1];
    }
    vantro::e2e::XServer x;
    if (!x.ok()) {
        std::fprintf(stderr, "Xvfb could not start\n");
        return 1;
    }
    vantro::testing::TempDir dir;
    const std::string clip = makeClip(dir.path());
    if (clip.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    const fs::path config = dir.path() / "config";
    const fs::path probe = dir.path() / "probe.txt";
    fs::create_directories(config / "Vantro");
    {
        vantro::SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
        defaults.setArray("photoLibraryFolder",
                          {vantro::DefaultsValue((dir.path() / "library").string())});
        defaults.setBool("wasShowedHelpView", true);
        defaults.setBool("wasShowedOnboardingKey", true);
    }
    std::vector<std::string> environment =
        vantro::e2e::editorEnvironment(x.display(), config, dir.path(), dir.path() / "exports");
    environment.push_back("XDG_CACHE_HOME=" + (dir.path() / "cache").string());
    environment.push_back("VANTRO_MAIN_THREAD_PROBE=" + probe.string());
    std::unique_ptr<vantro::testing::NullSoundServer> soundServer;
    if (sound) {
        soundServer = std::make_unique<vantro::testing::NullSoundServer>(dir);
        if (!soundServer->ok()) {
            std::fprintf(stderr, "no PulseAudio server with a null output could be started\n");
            return 1;
        }
        for (const char* name : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
            environment.push_back(std::string(name) + "=" + std::getenv(name));
        environment.push_back("PULSE_SERVER=" + soundServer->server());
    }

    std::vector<Stage> stages;
    auto begin = [&](const std::string& name) {
        if (!stages.empty())
            stages.back().toNs = nowNs();
        Stage stage;
        stage.name = name;
        stage.fromNs = nowNs();
        stages.push_back(std::move(stage));
    };
    begin("opening the video");
    vantro::e2e::Process app({VANTRO_APP_BINARY, "--open", clip}, environment);
    const std::string window = vantro::e2e::findWindow(x.display(), "budget-1080p.mp4", 30);
    if (window.empty()) {
        std::fprintf(stderr, "the editor window never appeared\n");
        return 1;
    }
    pause(2000);
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    auto at = [&](int px, int py) {
        return xdo + "mousemove --window " + window + " " + std::to_string(px) + " " +
               std::to_string(py) + " ";
    };
    begin("playback");
    runCommand(at(kPlayX, kPlayY) + "click 1");
    pause(playSeconds * 1000);
    begin("a speed stroke");
    runCommand(at(kDialX, kDialY) + "mousedown 1");
    pause(1500);
    runCommand(xdo + "mouseup 1");
    pause(1000);
    begin("switching tabs");
    for (int i = 0; i < 3; ++i) {
        runCommand(at(kEffectTabX, kTabY) + "click 1");
        pause(400);
        runCommand(at(kMusicTabX, kTabY) + "click 1");
        pause(400);
        runCommand(at(kSpeedTabX, kTabY) + "click 1");
        pause(400);
    }
    begin("an effect stroke");
    runCommand(at(kEffectTabX, kTabY) + "click 1");
    pause(500);
    runCommand(at(kFirstTileX, kEffectTileY) + "mousedown 1");
    pause(1500);
    runCommand(xdo + "mouseup 1");
    pause(1000);
    begin("applying music");
    runCommand(at(kMusicTabX, kTabY) + "click 1");
    pause(500);
    runCommand(at(kFirstTileX, kMusicTileY) + "click 1");
    pause(3000);
    begin("closing");
    runCommand(xdo + "windowfocus --sync " + window + " 2>/dev/null");
    runCommand(xdo + "key --clearmodifiers ctrl+q");
    const int status = app.wait(std::chrono::milliseconds(30000));
    stages.back().toNs = nowNs();
    if (status != 0)
        std::fprintf(stderr, "vantro ended with %d\n", status);

    std::ifstream in(probe);
    if (!in) {
        std::fprintf(stderr, "no probe file at %s\n", probe.c_str());
        return 1;
    }
    if (!keepProbe.empty()) {
        std::error_code copyError;
        fs::copy_file(probe, keepProbe, fs::copy_options::overwrite_existing, copyError);
        std::ofstream kept(keepProbe, std::ios::app);
        for (const Stage& s : stages)
            kept << "stage " << s.fromNs << ' ' << s.toNs << ' ' << s.name << '\n';
    }
    Stage whole;
    whole.name = "whole run";
    whole.toNs = INT64_MAX;
    stages.push_back(std::move(whole));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, receiver;
        long long startNs = 0;
        int micros = 0, type = 0, cpuMicros = 0;
        if (!(fields >> kind >> startNs >> micros >> type >> receiver >> cpuMicros) ||
            kind != "task")
            continue;
        const double ms = micros / 1000.0;
        for (Stage& s : stages) {
            if (startNs >= s.fromNs && startNs < s.toNs) {
                if (s.ms.empty() || ms > *std::max_element(s.ms.begin(), s.ms.end()))
                    s.longestWhat = std::to_string(type) + " to " + receiver;
                s.ms.push_back(ms);
                s.cpuMs.push_back(cpuMicros / 1000.0);
            }
        }
    }
    // Wall time is what the user waits; CPU time is the main thread's own work in the task (the
    // rest it waited for a core).
    std::printf("%-18s %6s %7s %7s %6s %8s %8s  %s\n", "stage", "tasks", "p99 ms", "max ms",
                "> 8 ms", "CPU p99", "CPU max", "longest (event type to receiver)");
    for (const Stage& s : stages) {
        std::printf("%-18s %6zu %7.1f %7.1f %6ld %8.1f %8.1f  %s\n", s.name.c_str(), s.ms.size(),
                    percentile(s.ms, 0.99), percentile(s.ms, 1.0),
                    static_cast<long>(
                        std::count_if(s.ms.begin(), s.ms.end(), [](double v) { return v > 8.0; })),
                    percentile(s.cpuMs, 0.99), percentile(s.cpuMs, 1.0), s.longestWhat.c_str());
    }
    return 0;
}
