// Start of `vantro` to its first painted editor window, under an X server of its own: the time
// from spawning the process until a pixel of the window shows the editor's background
// (242, 242, 246). Run: vantro_start_bench [--runs N] [--vs OTHER_VANTRO]   (taskset -c 0,1 for
// two cores). With --vs the two programs start in turn (A B A B …) and the ratio is taken pair
// by pair, so a change of the machine's load touches both alike.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

bool editorPainted(Display* display) {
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
        XImage* image =
            XGetImage(display, children[i], 20, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            continue;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        found =
            ((pixel >> 16) & 0xff) == 242 && ((pixel >> 8) & 0xff) == 242 && (pixel & 0xff) == 246;
    }
    if (children)
        XFree(children);
    return found;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string other;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--vs")
            other = argv[i + 1];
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
    vantro::testing::TempDir config;
    // Later launches: the onboarding was seen, so no remote fetch and no pager.
    std::filesystem::create_directories(config.path() / "Vantro");
    std::ofstream(config.path() / "Vantro" / "Vantro.conf")
        << "[General]\nwasShowedOnboardingKey=true\n";
    // Milliseconds from the spawn to the painted editor; negative when none came.
    auto startOnce = [&](const std::string& binary) {
        const auto start = Clock::now();
        vantro::e2e::Process app(
            {binary}, {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb",
                       "XDG_CONFIG_HOME=" + config.path().string(),
                       "XDG_RUNTIME_DIR=" + config.path().string(), "PULSE_SERVER=none"});
        bool painted = false;
        while (!painted && Clock::now() - start < std::chrono::seconds(10))
            painted = editorPainted(display);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        app.stop();
        return painted ? ms : -1.0;
    };
    std::vector<double> times, others, ratios;
    for (int r = 0; r < runs; ++r) {
        const double ms = startOnce(VANTRO_APP_BINARY);
        const double otherMs = other.empty() ? 1.0 : startOnce(other);
        if (ms < 0 || otherMs < 0) {
            std::fprintf(stderr, "no editor window within 10 s\n");
            return 1;
        }
        times.push_back(ms);
        if (!other.empty()) {
            others.push_back(otherMs);
            ratios.push_back(ms / otherMs);
        }
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "start to first painted editor window (Xvfb): median %.0f ms, best %.0f ms, "
        "worst %.0f ms over %d runs (target 100)\n",
        times[times.size() / 2], times.front(), times.back(), runs);
    if (!other.empty())
        std::printf("%s: median %.0f ms; ratio this/that median %.2f (pair by pair)\n",
                    other.c_str(), median(others), median(ratios));
    XCloseDisplay(display);
    return 0;
}
