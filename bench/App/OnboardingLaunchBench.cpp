// A first launch without a remote settings address to the first onboarding page's video playing:
// the whole start-up flow, and the pager alone (the fetch fails at once, the pager is built and
// shown, its first video decodes and its clock runs).
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 vantro_app_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>

#include "App/PhoneWindow.h"
#include "App/RemoteConfigService.h"
#include "App/UserFlowCoordinator.h"
#include "Core/MainQueue.h"
#include "Core/Resources.h"
#include "Flows/Onboarding/LoopedVideoPlayerView.h"
#include "Flows/Onboarding/PageView.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/Onboarding/PaggingViewControllerModelImpl.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/MainScreen.h"
#include "Platform/QtMainQueue.h"

namespace vantro {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until the condition holds, with no time limit. Callers must wait for
// something that is sure to come, which is why both benchmarks handle a missing video player
// separately.
void spinUntil(const std::function<bool()>& condition) {
    while (!condition())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

void firstLaunchToFirstVideo(benchmark::State& state, double screenHeight) {
    // The size is global and the pager takes its width from it, so it is set before anything is
    // built. A height of 667 gets the width 375, and 844 gets 390.
    MainScreen::setSize(screenHeight < 812 ? 375 : 390, screenHeight);
    for (auto _ : state) {
        const auto start = Clock::now();
        auto service = RemoteConfigService::make(RemoteConfig::make(""));
        bool fetched = false;
        // The callback writes to a local variable, so the wait below must finish before the
        // iteration ends.
        service->fetch([&] { fetched = true; });
        spinUntil([&] { return fetched; });
        // New settings in memory for each iteration make every one a first launch.
        auto model = std::make_shared<PaggingViewControllerModelImpl>(
            std::make_shared<MemoryUserDefaults>());
        auto* pager = new PaggingViewController(model);
        pager->resize(static_cast<int>(MainScreen::width()), static_cast<int>(screenHeight));
        pager->show();
        LoopedVideoPlayerView* video = pager->pageViewControllers()[0]->playerView();
        if (!video->queuePlayer()) {
            state.SkipWithError("the onboarding videos are not built");
            // The pager has no other owner here, so it is deleted before leaving the loop.
            // SkipWithError doesn't leave the loop by itself.
            delete pager;
            break;
        }
        // A presented frame alone could be a still picture; the clock must also have moved for the
        // video to count as playing.
        spinUntil([&] {
            return video->playerLayer()->presentedFrameCount() > 0 &&
                   video->queuePlayer()->currentTime().seconds() > 0;
        });
        QApplication::processEvents();  // the frame is painted
        // The time is reported before the pager is deleted, so tearing it down isn't part of the
        // figure.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        delete pager;
    }
    // Restores the global size for whatever runs next, also after a skipped run.
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

// The whole first launch after the application object: the window with its splash, the failed
// fetch, the editor built and presented, the pager over it, the 0.2 s reveal, the first video.
void firstLaunchThroughTheStartUpFlow(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        auto service = RemoteConfigService::make(RemoteConfig::make(""));
        auto* window = new PhoneWindow;
        {
            // The coordinator is gone after this block; the window carries the flow on, and the
            // service outlives both uses of it.
            UserFlowCoordinator coordinator(window, std::make_shared<MemoryUserDefaults>(),
                                            *service);
            coordinator.start();
        }
        PaggingViewController* pager = nullptr;
        spinUntil([&] {
            // The pager appears some time after the start, so it is looked up again on each pass.
            // It belongs to the window and goes when the window is deleted.
            pager = window->findChild<PaggingViewController*>();
            if (!pager || !pager->isVisible())
                return false;
            const auto* video = pager->pageViewControllers()[0]->playerView();
            // A missing player also ends the wait; the check after it then reports the error
            // instead of waiting for frames that can't come.
            return !video->queuePlayer() || (video->playerLayer()->presentedFrameCount() > 0 &&
                                             video->queuePlayer()->currentTime().seconds() > 0);
        });
        if (!pager->pageViewControllers()[0]->playerView()->queuePlayer()) {
            state.SkipWithError("the onboarding videos are not built");
            delete window;
            break;
        }
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        delete window;
        // Handles events left over from the teardown before the next iteration starts its clock.
        QApplication::processEvents();
    }
}

// The benchmark reports its own times because it excludes the teardown. The fixed count stops the
// library from choosing how many launches to run.
BENCHMARK(firstLaunchThroughTheStartUpFlow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(firstLaunchToFirstVideo, tall_844, 844.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(firstLaunchToFirstVideo, short_667, 667.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace vantro

// The benchmarks need a running QApplication and main queue, so this replaces the library's
// standard main.
int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("VANTRO_RESOURCES_DIR"))
        vantro::setResourcesDirectory(VANTRO_BENCH_RESOURCES_DIR);
    QApplication app(argc, argv);
    vantro::setMainQueue(std::make_shared<vantro::QtMainQueue>());
    // Covers the environment, the QApplication and the queue. It happens once per process, so it
    // is reported as context and not as part of a launch.
    const double appMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Qt has already taken its own options out of the arguments, and the library now reads what is
    // left.
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("application_start_ms", std::to_string(appMs));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantro::setMainQueue(nullptr);
    return 0;
}
