// The music views' response times: opening the music list, the first sound of a preview after
// the tap, and applying a track to a 60 s video up to the first frame of the new preview.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "Core/Console.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/VideoCompositor.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreenViewModelImpl.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/Music/MusicViewDelegate.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "Media/Asset.h"
#include "Media/AudioOutput.h"
#include "Media/AudioOutputClockOnly.h"
#include "Media/AudioPlayer.h"
#include "Media/Player.h"
#include "Media/VideoSink.h"
#include "Music/MemoryUserDefaults.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundFetcher.h"
#include "Music/SoundProvider.h"
#include "Platform/OnDemandResources.h"
#include "Platform/QtMainQueue.h"

namespace fs = std::filesystem;
using namespace vantro;
using Clock = std::chrono::steady_clock;

namespace {

// Drives real music widgets off screen and measures from a simulated tap to its audible or visible
// result. Two atomics carry the result time: a benchmark zeroes one, taps, and runs the event loop
// until the audio output or the frame sink has stored a time there. The output wrapper reaches the
// players through a factory set in main, and the sink is attached to each player the session
// publishes. A single window, cache and catalogue serve all the benchmarks, so main has to create
// the application and the main queue before any benchmark runs.
std::atomic<int64_t> gFirstSoundNs{0};
std::atomic<int64_t> gFirstFrameNs{0};

int64_t nowNs() {
    // Taps, first samples and first frames are stamped with this same steady clock, so their
    // differences are valid across threads.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The clock-only output with a note of the moment the first non-silent sample is pulled.
class FirstSoundOutput final : public AudioOutput {
  public:
    explicit FirstSoundOutput(int rate) : inner_(rate) {}
    int sampleRate() const override { return inner_.sampleRate(); }
    void setSource(Source source, ClockListener listener) override {
        // Wraps the source instead of changing the inner output: the samples pass through
        // untouched, and the clock listener is handed on as it is.
        inner_.setSource(
            [source](float* out, int frames) {
                int got = source(out, frames);
                // The source returns frames of two interleaved samples, so got = 512 means 1024
                // floats to look at. Samples past that count were not filled by this call and are
                // not read.
                for (int i = 0; i < got * 2; ++i) {
                    if (out[i] != 0.0f) {
                        int64_t none = 0;
                        // Stores the time only while the value is still 0, so later buffers cannot
                        // overwrite the first moment. Zero therefore stands for "not heard yet".
                        gFirstSoundNs.compare_exchange_strong(none, nowNs());
                        break;
                    }
                }
                return got;
            },
            std::move(listener));
    }
    void resume() override { inner_.resume(); }
    void pause() override { inner_.pause(); }
    void flush() override { inner_.flush(); }
    int64_t framesPlayed() const override { return inner_.framesPlayed(); }

  private:
    AudioOutputClockOnly inner_;
};

// The preview's frame receiver, noting the first frame it is handed.
class FirstFrameSink final : public VideoSink {
  public:
    Size renderPixelSize() const override { return {390, 220}; }
    void present(std::shared_ptr<const PixelBuffer>, MediaTime) override {
        // Same rule as for the sound: the first frame after a reset wins and later ones leave the
        // time alone.
        int64_t none = 0;
        gFirstFrameNs.compare_exchange_strong(none, nowNs());
    }
};

// The bottom controls' forwarding of the panel's requests to the session.
class SessionMusicDelegate final : public MusicViewDelegate {
  public:
    // Holds a reference, so the session must outlive this delegate.
    explicit SessionMusicDelegate(EditingSession& s) : s_(s) {}
    void musicDidChange(std::optional<std::string> url) override {
        s_.viewModel->setMusic(std::move(url));
    }
    void videoVolumeDidChange(float v) override {
        s_.videoCompositor->setVideoVolume(v);
        // Setting the volume is followed by an explicit mix update, and the music volume below
        // follows the same order.
        s_.videoCompositor->updateAudioMix();
    }
    void musicVolumeDidChange(float v) override {
        s_.videoCompositor->setMusicVolume(v);
        s_.videoCompositor->updateAudioMix();
    }
    void openChooseMusic() override {}

  private:
    EditingSession& s_;
};

void click(QWidget* w) {
    // Sends press and release straight to the widget's centre, without going through the window
    // system. The release carries NoButton as its held buttons because the left one is already up
    // by then.
    QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Polls without sleeping, so the wait adds little to the measured delay. The condition is tested
// before the clock, which means a condition already true succeeds at once; false means the timeout
// passed.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// One catalogue for the run: the installed pack, with the first twelve tracks in a fresh cache.
struct World {
    fs::path dir;
    QWidget window;
    World() {
        std::string pattern = (fs::temp_directory_path() / "vantro-music-ui-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        std::string source = "file://" + std::string(VANTRO_BENCH_RESOURCES_DIR) + "/music-pack";
        auto resources = OnDemandResources::create({source, (dir / "cache").string(), 5000});
        // The tracks are fetched before the provider is configured, so its availability checks
        // find them in the cache.
        SoundFetcher fetcher(resources);
        for (size_t i = 0; i < 12; ++i)
            fetcher.fetch(soundCatalogue()[i].tag);
        // The shared provider is asked for only after it has been configured with these resources.
        SoundProvider::configure(resources, std::make_shared<MemoryUserDefaults>());
        auto provider = SoundProvider::shared();
        // Availability arrives through the event loop, so the loop is run until the twelve tracks
        // report that they are downloaded. The benchmarks tap these tracks.
        spinUntil([&] {
            for (size_t i = 0; i < 12; ++i) {
                if (provider->sounds[i]->state.value() != SoundState::downloaded)
                    return false;
            }
            return true;
        });
        window.resize(390, 844);
        window.show();
    }
    ~World() { fs::remove_all(dir); }
};

World& world() {
    // Built on first use and held by a pointer that is never deleted. A static object would be
    // destroyed after main has returned, when the QApplication its window depends on is already
    // gone.
    static World* w = new World;
    return *w;
}

void BM_OpenMusicList(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        auto* screen = makeMusicListScreen();
        screen->present(&w.window, false);
        // Repaint draws at once instead of queuing a paint event, which brings the first drawing
        // into the measured time.
        screen->repaint();
        state.PauseTiming();
        // Tearing the screen down and handling the events it leaves behind happen with the timer
        // paused.
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMusicList)->Unit(benchmark::kMillisecond);

void BM_PreviewFirstSound(benchmark::State& state) {
    World& w = world();
    // Rows 0 and 1 of the list are catalogue tracks 10 and 11, both on the device.
    auto* screen = makeMusicListScreen();
    screen->present(&w.window, false);
    QApplication::processEvents();
    size_t row = 0;
    for (auto _ : state) {
        // Alternates between the two rows, so each tap after the first asks for a different track
        // from the one before.
        CellMusicListScreen* cell = screen->visibleCells()[row % 2];
        // Cleared before the tap; otherwise the wait would end at once on the previous iteration's
        // time.
        gFirstSoundNs = 0;
        int64_t tap = nowNs();
        cell->statusTrackView->click();
        if (!spinUntil([] { return gFirstSoundNs.load() != 0; })) {
            state.SkipWithError("no sound");
            break;
        }
        // Manual time is in seconds: a gap of 12,000,000 ns is reported as 0.012 s. Taking the
        // stored stamp leaves the polling delay out.
        state.SetIterationTime(static_cast<double>(gFirstSoundNs.load() - tap) / 1e9);
        ++row;
    }
    delete screen;
    QApplication::processEvents();
}
BENCHMARK(BM_PreviewFirstSound)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ApplyTrackTo60sVideo(benchmark::State& state) {
    World& w = world();
    std::string clip = (w.dir / "sixty.mp4").string();
    // The clip has both picture and sound and is made once per benchmark call, before the timed
    // loop.
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30:"
        "duration=60 -f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset "
        "ultrafast -g 30 -pix_fmt yuv420p -c:a aac -shortest \"" +
        clip + "\"";
    if (std::system(cmd.c_str()) != 0) {
        state.SkipWithError("ffmpeg failed");
        return;
    }
    // The session comes before the delegate that refers to it, so it is also destroyed after it.
    EditingSession session;
    SessionMusicDelegate forward(session);
    Lifetime watcher;
    auto sink = std::make_shared<FirstFrameSink>();
    // Applying music may bring a new player, so the sink is attached through the observable and
    // not to one player. The binding is in place before the asset is set below, and null players
    // are skipped.
    session.playersManager->videoPlayer().bind(
        watcher, true, {kNew}, [sink](const std::shared_ptr<Player>& player, ObservableOptions) {
            if (player)
                player->setVideoSink(sink);
        });
    session.redactorMediator->videoAsset = Asset::assetWithURL(clip);
    auto* panel = new MusicView(MusicViewViewModel{session.redactorMediator}, &w.window);
    // The delegate is a local object, so the panel is deleted at the end of this function while
    // the delegate still exists.
    panel->delegate = &forward;
    panel->setGeometry(0, 537, 390, 224);
    panel->show();
    QApplication::processEvents();
    size_t tile = 0;
    for (auto _ : state) {
        // Switches between the first two tiles, so a tap picks a different track from the previous
        // one.
        TopMusicListCell* cell = panel->musicList->visibleCells()[tile % 2];
        gFirstFrameNs = 0;
        int64_t tap = nowNs();
        click(cell);
        // A frame alone does not show that the tapped track has started, so the cell's sound must
        // be playing as well.
        if (!spinUntil([&] {
                return gFirstFrameNs.load() != 0 &&
                       cell->sound->state.value() == SoundState::playing;
            })) {
            state.SkipWithError("no frame with music");
            break;
        }
        // Ends at the first frame after the tap, even when the playing state arrives later.
        state.SetIterationTime(static_cast<double>(gFirstFrameNs.load() - tap) / 1e9);
        // Confirms that the tap really reached the compositor; a frame without music must not
        // count as a result.
        if (session.videoCompositor->musicURL() == std::nullopt) {
            state.SkipWithError("music not applied");
            break;
        }
        ++tile;
    }
    // The panel goes first, then the asset is cleared and pending events are run while the session
    // still exists.
    delete panel;
    session.redactorMediator->videoAsset = nullptr;
    QApplication::processEvents();
}
// The count is fixed at 20, which gives ten taps to each of the two tiles.
BENCHMARK(BM_ApplyTrackTo60sVideo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that. Offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setMainQueue(std::make_shared<QtMainQueue>());
    // Must be set before the benchmarks create players: the first-sound time is written by this
    // wrapper, and without it the wait for sound would time out.
    setAudioOutputFactory([](int rate) { return std::make_shared<FirstSoundOutput>(rate); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Puts an empty factory back once the benchmarks are over, while the application still exists.
    setAudioOutputFactory({});
    return 0;
}
