// The bottom controls' speed: thumbnails after a load, the apply button's hold to the preview
// playing at the new speed, one timeline cell's update, one dial repaint while dragging.
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 vantro_ui_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/EditingSession.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SliderLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCells.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModelImpl.h"
#include "Media/Asset.h"
#include "Platform/QtMainQueue.h"

namespace vantro {
namespace {

using Clock = std::chrono::steady_clock;

// A 60 s 1080p30 clip with sound, as a phone records it (a keyframe every second), made once.
const std::string& clip60s() {
    static const std::string path = [] {
        auto dir = std::filesystem::temp_directory_path() / "vantro-ui-bench";
        std::filesystem::create_directories(dir);
        std::string file = (dir / "clip60s1080.mp4").string();
        if (!std::filesystem::exists(file)) {
            std::string cmd =
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:"
                "duration=60 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
                "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -c:a aac -ac 2 \"" +
                file + ".part.mp4\" && mv \"" + file + ".part.mp4\" \"" + file + "\"";
            if (std::system(cmd.c_str()) != 0)
                std::abort();
        }
        return file;
    }();
    return path;
}

void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 2);
}

// The editor's lower part on a real session in a phone-sized window.
struct Editor {
    Editor() {
        window.resize(390, 844);
        controls = new BottomControlsView(session.viewModel, &window);
        controls->setGeometry(0, 844 - 350, 390, 350);
        window.show();
        spin(20);
        session.redactorMediator->haveAllViewsAdded = true;
    }
    RedactorMediator& hub() { return *session.redactorMediator; }
    EditingSession session;
    QWidget window;
    BottomControlsView* controls = nullptr;
};

// From the hub's videoAsset assignment until the ten thumbnails are on the strip.
void BM_TenThumbnailsAfterLoad(benchmark::State& state) {
    const std::string& path = clip60s();
    Editor editor;
    double mainThreadMs = 0;
    for (auto _ : state) {
        editor.hub().videoAsset = nullptr;
        auto asset = Asset::assetWithURL(path);
        auto& images = editor.controls->timeLine()->viewModel()->timeLineImages();
        const auto start = Clock::now();
        editor.hub().videoAsset = asset;
        mainThreadMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        auto ready = [&] {
            if (images.value().size() != 10)
                return false;
            for (const auto& image : images.value())
                if (image.isNull())
                    return false;
            return true;
        };
        while (!ready())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["load_main_thread_ms"] = mainThreadMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TenThumbnailsAfterLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the hold being recognised to the first playhead report that has moved on from the press
// position: the preview is playing the retimed composition. "ours_ms" is the part spent in the
// hub's reaction (slices, composition, new player, seek, play) before control returns.
// Arg 1 leaves the views out: the session's engine alone, to tell the views' share.
void BM_HoldToPreviewAtNewSpeed(benchmark::State& state) {
    Editor editor;
    std::unique_ptr<EditingSession> bare;
    std::unique_ptr<SpeedControlsViewModelImpl> bareModel;
    if (state.range(0) == 1) {
        bare = std::make_unique<EditingSession>();
        bareModel = std::make_unique<SpeedControlsViewModelImpl>(bare->redactorMediator);
    }
    EditingSession& session = bare ? *bare : editor.session;
    session.redactorMediator->videoAsset = Asset::assetWithURL(clip60s());
    spin(500);
    auto& players = *session.playersManager;
    SpeedControlsViewModel& model =
        bareModel ? *bareModel : *editor.controls->speedControlsViewModel();
    double oursMs = 0;
    double position = 0.1;
    for (auto _ : state) {
        players.seek(position);
        spin(50);
        const double pressedAt = players.playerProgress().value();
        // What the apply button does once its 0.15 s hold is recognised.
        const auto recognised = Clock::now();
        model.beginSpeedApplying();
        oursMs += std::chrono::duration<double, std::milli>(Clock::now() - recognised).count();
        while (!(players.playerProgress().value() > pressedAt + 1e-6))
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - recognised).count());
        model.finishSpeedApplying();
        spin(30);
        position = position > 0.7 ? 0.1 : position + 0.1;
    }
    state.counters["ours_ms"] = oursMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HoldToPreviewAtNewSpeed)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// One playhead report that paints the next cell, with the strip's repaint.
void BM_CellUpdate(benchmark::State& state) {
    Editor editor;
    editor.hub().videoAsset = Asset::assetWithURL(clip60s());
    spin(300);
    auto* timeLine = editor.controls->timeLine();
    auto& players = *editor.session.playersManager;
    // A stroke held: startSpeedApplying present, playback not moving the playhead on its own.
    editor.hub().startSpeedApplying = std::optional<double>(0.5);
    editor.hub().isPlaying = false;
    spin(100);
    players.setIsNeedPlayBack(true);
    const int cells = timeLine->lineSegmentCount();
    int cell = 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        players.playerProgress() = (cell + 0.5) / cells;
        timeLine->repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (++cell >= cells - 1) {
            state.PauseTiming();
            editor.hub().startColorTimeLine = std::optional<double>(0.0);
            cell = 1;
            state.ResumeTiming();
        }
    }
    editor.hub().endSpeedApplying = std::optional<double>(0.5);
}
BENCHMARK(BM_CellUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One drag step of the dial: the pointer moves, the model publishes, the dial repaints.
void BM_DialRepaintWhileDragging(benchmark::State& state) {
    Editor editor;
    editor.hub().videoAsset = Asset::assetWithURL(clip60s());
    spin(300);
    auto* container = editor.controls->speedControls()->layersContainer();
    auto* slider = container->sliderLayer()->slider();
    const double side = slider->width();
    auto point = [side](double v) {
        const double a = std::numbers::pi + (-20.0 + 220.0 * v) * std::numbers::pi / 180.0;
        const double r = side / 2 - 12;
        return QPointF(side / 2 + r * std::cos(a), side / 2 + r * std::sin(a));
    };
    auto send = [slider](QEvent::Type type, QPointF p) {
        QMouseEvent e(type, p, slider->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(slider, &e);
    };
    send(QEvent::MouseButtonPress, point(0.1));
    double v = 0.1;
    double step = 0.004;
    for (auto _ : state) {
        v += step;
        if (v > 0.95 || v < 0.05)
            step = -step;
        const auto start = Clock::now();
        send(QEvent::MouseMove, point(v));
        if (state.range(0) == 0) {
            // What the window repaints: the regions the band and the dot marked dirty.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        } else {
            editor.controls->speedControls()->repaint();  // the whole panel, face included
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    send(QEvent::MouseButtonRelease, point(v));
}
BENCHMARK(BM_DialRepaintWhileDragging)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The parts of a load: the ten grabs alone on one thread, and the effect factory for 1080p.
void BM_GrabTenThumbnails(benchmark::State& state) {
    auto asset = Asset::assetWithURL(clip60s());
    for (auto _ : state)
        benchmark::DoNotOptimize(VideoTimeLineViewModelImpl::grabThumbnails(asset));
}
BENCHMARK(BM_GrabTenThumbnails)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EffectFactory1080(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_shared<EffectFactory>(1920, 1080));
}
BENCHMARK(BM_EffectFactory1080)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vantro

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vantro::setMainQueue(std::make_shared<vantro::QtMainQueue>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
