// Start of `vantro` to its first picture, under an X server of its own, timed from spawning the
// process until a pixel of its window shows it:
// - the editor (later launches, the onboarding seen): the editor's background (242, 242, 246)
//   painted;
// - with --onboarding (a first launch: settings made afresh each run): the first onboarding
//   page's video on screen, a strongly coloured pixel at the window's left edge where the page
//   is white before its first frame.
// Run: vantro_start_bench [--runs N] [--onboarding] [--vs OTHER]…   (taskset -c 2,3 for two
// cores). Each --vs program (a previous vantro, vantro_start_hello) starts in turn with this one
// (A B C A B C …) and the ratios are taken round by round, so a change of the machine's load
// touches all alike. With each time, the number of shared libraries the process has mapped when
// its picture shows.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "E2e/XServer.h"
#include "support/TestMedia.h"

// After the test helpers: Xlib defines macros (None, Bool) that clash with GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

// Windows come and go while they are looked at; such errors are expected.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

struct Rgb {
    int r, g, b;
};

bool editorBackground(Rgb c) {
    return c.r == 242 && c.g == 242 && c.b == 246;
}

// The onboarding videos are saturated (purple to orange); the page before them is white, black
// or grey.
bool videoColour(Rgb c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60;
}

// Whether a viewable top-level window at least 300 pixels wide shows PICTURE at 20 pixels from
// its left edge, at half its height (and at three quarters with BOTH: the video fills the page,
// the editor's lower half is its controls).
bool windowShows(Display* display, bool (*picture)(Rgb), bool both) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable || attributes.width < 300)
            continue;
        found = true;
        for (int y :
             {attributes.height / 2, both ? attributes.height * 3 / 4 : attributes.height / 2}) {
            XImage* image = XGetImage(display, children[i], 20, y, 1, 1, AllPlanes, ZPixmap);
            if (!image) {
                found = false;
                break;
            }
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            found = found && picture({static_cast<int>((pixel >> 16) & 0xff),
                                      static_cast<int>((pixel >> 8) & 0xff),
                                      static_cast<int>(pixel & 0xff)});
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The distinct shared objects (".so" files) the process has mapped.
int mappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            files.insert(line.substr(slash));
    }
    return static_cast<int>(files.size());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Program {
    std::string binary;
    std::vector<double> ms, libraries, ratios;  // ratios: the first program's time ÷ this one's
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool onboarding = false;
    std::vector<Program> programs{{VANTRO_APP_BINARY, {}, {}, {}}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--onboarding")
            onboarding = true;
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--vs" && i + 1 < argc)
            programs.push_back({argv[++i], {}, {}, {}});
        else {
            std::fprintf(stderr,
                         "usage: vantro_start_bench [--runs N] [--onboarding] [--vs OTHER]…\n");
            return 2;
        }
    }
    vantro::e2e::XServer x;
    if (!x.ok()) {
        std::fprintf(stderr, "Xvfb could not start\n");
        return 1;
    }
    Display* display = XOpenDisplay(x.display().c_str());
    if (!display) {
        std::fprintf(stderr, "cannot open %s\n", x.display().c_str());
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    vantro::testing::TempDir home;
    const auto config = home.path() / "config";
    // The settings for one start: a first launch's none, else the onboarding seen (so no remote
    // fetch and no pager).
    auto prepareSettings = [&] {
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config / "Vantro");
        std::filesystem::permissions(config, std::filesystem::perms::owner_all);
        if (!onboarding)
            std::ofstream(config / "Vantro" / "Vantro.conf")
                << "[General]\nwasShowedOnboardingKey=true\n";
    };
    // Milliseconds from the spawn to the picture; negative when none came within 10 s.
    auto startOnce = [&](Program& program) {
        prepareSettings();
        const auto start = Clock::now();
        vantro::e2e::Process app(
            {program.binary},
            {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + config.string(),
             "XDG_RUNTIME_DIR=" + config.string(),
             "XDG_DATA_HOME=" + (home.path() / "data").string(), "PULSE_SERVER=none"});
        bool shown = false;
        while (!shown && Clock::now() - start < std::chrono::seconds(10)) {
            shown = windowShows(display, onboarding ? videoColour : editorBackground, onboarding);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (shown) {
            // Held while its maps are read: the libraries it loads once the picture is up
            // (the codecs, the sound outputs) do not count.
            kill(app.pid(), SIGSTOP);
            program.libraries.push_back(mappedLibraries(app.pid()));
            kill(app.pid(), SIGCONT);
        }
        app.stop();
        return shown ? ms : -1.0;
    };
    for (int r = 0; r < runs; ++r) {
        for (auto& program : programs) {
            const double ms = startOnce(program);
            if (ms < 0) {
                std::fprintf(stderr, "%s: no %s within 10 s\n", program.binary.c_str(),
                             onboarding ? "onboarding video" : "editor window");
                return 1;
            }
            program.ms.push_back(ms);
            program.ratios.push_back(programs.front().ms.back() / ms);
        }
    }
    // The first line is this program's, with its target (scripts/bench.sh reads it); each other
    // program's follows, with the ratio of the two round by round.
    const char* what = onboarding ? "start to the first onboarding video frame (first launch)"
                                  : "start to the first painted editor window";
    for (const auto& program : programs) {
        auto sorted = program.ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf(
            "%s%s: median %.0f ms (best %.0f, worst %.0f) over %d rounds, %.0f libraries "
            "mapped",
            &program == &programs.front() ? "" : "  ",
            &program == &programs.front() ? what : program.binary.c_str(), median(program.ms),
            sorted.front(), sorted.back(), runs, median(program.libraries));
        if (&program == &programs.front())
            std::printf(" (target %d ms)", onboarding ? 150 : 100);
        else
            std::printf("; vantro/this %.2f (median of the rounds' ratios)",
                        median(program.ratios));
        std::printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
