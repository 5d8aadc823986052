// The editor window's speed, offscreen at the default 390 x 844 points:
//   start       QApplication made (libraries loaded) to the editor's first paint; the whole
//               process start under X is vantro_start_bench
//   open        a 1080p30 60 s video handed to the editor to its first preview frame on screen
//   play        10 s of 1080p playback: frames dropped, and the main thread's blocks measured by
//               a 4 ms timer that records its own lateness (99th percentile)
// Run: vantro_app_bench [--runs N]   (taskset -c 0,1 for the two-core figures)

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "App/PhoneWindow.h"
#include "App/UserFlowCoordinator.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Flows/RedactorScreen/Views/Player/PreviewVideoSink.h"
#include "Media/PlayerImpl.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/QtMainQueue.h"

namespace vantro {
namespace {

using Clock = std::chrono::steady_clock;
// Set during static initialisation, before main runs, so the start figure includes making the
// QApplication and registering the fonts.
const Clock::time_point processStart = Clock::now();

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Runs the event loop on this thread until the condition holds, which lets the events that make it
// true be delivered. The condition is tested before the time, so one that already holds returns at
// once; false means the time ran out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Notes the first paint of a widget.
class FirstPaint final : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Lets the event go on to the widget. The filter sees the paint event before the widget
        // does, but waitFor tests the flag after processEvents returns, so the measured time
        // includes that paint.
        return false;
    }
};

// Returns the path of the test video, or an empty string when ffmpeg fails. The file stays in the
// temporary directory and later runs reuse it, so the encoding is paid for once.
std::string makeClip() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "vantro-bench-1080p60s.mp4").string();
    if (std::filesystem::exists(path))
        return path;
    // A keyframe every 60 frames is one per 2 s. The quotes around the path keep a directory name
    // with spaces in one piece.
    const std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "testsrc2=size=1920x1080:rate=30:duration=60 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 -c:v libx264 -preset "
        "ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest \"" +
        path + "\"";
    if (std::system(cmd.c_str()) != 0)
        return {};
    return path;
}

struct Editor {
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    PhoneWindow* window = new PhoneWindow;
    RedactorScreen* screen = nullptr;
    Editor() {
        defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
        // A later launch: without this the coordinator shows the onboarding and makes no editor.
        defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, true);
        UserFlowCoordinator coordinator(window, defaults);
        coordinator.start();
        screen = coordinator.editor();
    }
    ~Editor() { delete window; }
    RedactorMediator& hub() { return *screen->viewModel()->redactorMediator(); }
};

// Picks the nearest actual value instead of interpolating; v is a copy because it gets sorted.
// With 2500 values and p = 0.99 the index is 2474, and p = 1 gives the largest. An empty list
// gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace
}  // namespace vantro

int main(int argc, char** argv) {
    using namespace vantro;
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    // Qt reads this variable when the QApplication is made, so it has to be set first. A platform
    // chosen by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setMainQueue(std::make_shared<QtMainQueue>());
    Fonts::registerApplicationFonts();

    // Start: the first window of the process, as the app builds it.
    double startMs = 0;
    {
        Editor editor;
        FirstPaint paint;
        editor.screen->installEventFilter(&paint);
        waitFor([&] { return paint.painted; }, 5000);
        startMs = msSince(processStart);
        editor.screen->removeEventFilter(&paint);
    }
    std::printf("offscreen, libraries loaded to the first painted editor: %.0f ms\n", startMs);

    // Made after the start figure is taken, so a slow encode can't count towards it.
    const std::string clip = makeClip();
    if (clip.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the 1080p clip\n");
        return 1;
    }
    std::vector<double> opens;
    for (int r = 0; r < runs; ++r) {
        Editor editor;
        // The window is up before the clock starts, which keeps building the editor out of the
        // opening time.
        waitFor([&] { return editor.screen->isVisible(); }, 5000);
        const auto t0 = Clock::now();
        editor.screen->openFile(clip);
        if (!waitFor([&] { return editor.screen->playerView()->paintedFrames() > 0; }, 10000)) {
            std::fprintf(stderr, "no first frame\n");
            return 1;
        }
        opens.push_back(msSince(t0));
    }
    // Sorting puts the median in the middle and the worst time last. With 3 runs the median is
    // index 1; with 4 it is index 2, the upper of the middle two.
    std::sort(opens.begin(), opens.end());
    std::printf(
        "1080p30 60 s video to its first preview frame: median %.0f ms, worst %.0f ms "
        "(target 300)\n",
        opens[opens.size() / 2], opens.back());

    {
        Editor editor;
        waitFor([&] { return editor.screen->isVisible(); }, 5000);
        editor.screen->openFile(clip);
        waitFor([&] { return editor.screen->playerView()->paintedFrames() > 0; }, 10000);
        auto player = std::dynamic_pointer_cast<PlayerImpl>(editor.screen->playerView()->player());
        const auto& sink = editor.screen->playerView()->videoSink();
        // The counters are already running when playback starts, so their values are noted here
        // and subtracted afterwards.
        const int64_t painted0 = editor.screen->playerView()->paintedFrames();
        const int64_t presented0 = sink->presentedFrames();
        const int64_t replaced0 = sink->replacedFrames();
        const int64_t dropped0 = player ? player->droppedFrameCount() : 0;
        std::vector<double> lateness;
        QTimer tick;
        // Qt's default coarse timer may shift its ticks to save wake-ups, which would show up here
        // as lateness.
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(4);
        auto last = Clock::now();
        // Ticks come through the event loop, so work that holds the main thread delays them. Two
        // ticks 21 ms apart record 17 ms; a tick that is early records 0.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            lateness.push_back(
                std::max(0.0, std::chrono::duration<double, std::milli>(now - last).count() - 4));
            // Measuring from the last actual tick keeps one long block from being counted again in
            // the ticks after it.
            last = now;
        });
        tick.start();
        editor.hub().isPlaying = true;
        QElapsedTimer t;
        t.start();
        // Keeps the event loop turning for 10 s of real time, so the player, the painting and the
        // timer share the main thread.
        while (t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        editor.hub().isPlaying = false;
        const int64_t painted = editor.screen->playerView()->paintedFrames() - painted0;
        const int64_t presented = sink->presentedFrames() - presented0;
        const int64_t replaced = sink->replacedFrames() - replaced0;
        const int64_t dropped = player ? player->droppedFrameCount() - dropped0 : 0;
        // The frame count of a perfect run, 300, is printed for comparison; the percentage below
        // uses the counted frames. With 297 presented, 3 dropped and 3 replaced it is 6 of 300, or
        // 2 %. The lower limit of 1 avoids dividing by zero.
        const double expected = 10.0 * 30;
        std::printf(
            "10 s of 1080p: %lld frames painted of %.0f; player dropped %lld, replaced "
            "before painting %lld: %.2f %% dropped (target 1 %%)\n",
            static_cast<long long>(painted), expected, static_cast<long long>(dropped),
            static_cast<long long>(replaced),
            100.0 * static_cast<double>(dropped + replaced) /
                std::max<double>(1.0, static_cast<double>(presented + dropped)));
        std::printf(
            "main thread blocked: 99th percentile %.1f ms, worst %.1f ms over %zu ticks "
            "(target 16)\n",
            percentile(lateness, 0.99), percentile(lateness, 1.0), lateness.size());
    }
    // The editors above are destroyed at the end of their blocks, so the queue outlives them.
    setMainQueue(nullptr);
    return 0;
}
