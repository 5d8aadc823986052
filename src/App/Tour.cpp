#include "App/Tour.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "App/ControllersFactory.h"
#include "App/ControlsTour.h"
#include "App/DraftTour.h"
#include "App/MusicTour.h"
#include "App/OnboardingTour.h"
#include "App/PhoneWindow.h"
#include "App/TrimTour.h"
#include "App/UserFlowCoordinator.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Core/UserDefaults.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/VideoCompositor.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/ExportSheet/ExportSheetView.h"
#include "Flows/RedactorScreen/Views/Help/HelpView.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Media/Player.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/MainScreen.h"

namespace vantro {

namespace fs = std::filesystem;

namespace {

// Bounds the preview waits inside the act steps and the readiness wait after them separately, so a
// saving state whose preview never paints can take 15 s twice, 30 s in all, before it is drawn.
constexpr int kStateTimeoutMs = 15000;

// The player view may not exist yet while the clip is opening, so it is checked before its frame
// count.
bool previewPainted(Tour::Stage& stage) {
    return stage.editor->playerView() && stage.editor->playerView()->paintedFrames() > 0;
}

// Runs the event loop for at least the given time, whatever happens in it. With 0 the loop body
// never runs, so no event is handled.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// The library accepts without asking: the tour has nobody to answer the dialog.
class GrantingPrompt final : public PhotoLibraryPermissionPrompt {
  public:
    void askAddOnlyAccess(std::function<void(bool)> answer) override { answer(true); }
};

class NoSettings final : public SettingsOpener {
  public:
    void openSettings() override {}
};

// Has ffmpeg synthesise an 8 s test pattern at 30 frames a second, 240 frames, with a 440 Hz tone,
// so a run needs no media of its own. It blocks for up to 60 s. A program that cannot start, a
// crash, a non-zero exit code and an absent file all give false.
bool makeClip(const std::string& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin",  "-loglevel",
                            "error",     "-y",
                            "-f",        "lavfi",
                            "-i",        "testsrc2=size=1280x720:rate=30:duration=8",
                            "-f",        "lavfi",
                            "-i",        "sine=frequency=440:sample_rate=48000:duration=8",
                            "-c:v",      "libx264",
                            "-pix_fmt",  "yuv420p",
                            "-preset",   "veryfast",
                            "-c:a",      "aac",
                            "-shortest", QString::fromStdString(path)});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0 && fs::exists(path);
}

// Only sets flags, so it has to run as a configure step, before the window exists; the clip itself
// is opened by the state's act step.
void openClipWithoutHelp(Tour::Stage& stage) {
    stage.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    stage.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
}

}  // namespace

// Needs the stage's editor, which is set after configure has run, so only act and ready steps can
// use it.
RedactorMediator& Tour::hubOf(Stage& stage) {
    return *stage.editor->viewModel()->redactorMediator();
}

// Tests the condition before looking at the clock, so one that already holds returns true without
// handling any event, even with a timeout of 0. The short sleep keeps the loop from spinning at
// full speed when no events are pending.
bool Tour::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

std::vector<Tour::State> Tour::states() {
    auto always = [](Stage&) { return true; };
    auto openClip = [](Stage& s) { s.editor->openFile(s.clip); };
    std::vector<State> list;
    list.push_back({"add-video-first-use", [](Stage&) {}, [](Stage&) {}, always, 300});
    list.push_back(
        {"add-video-later",
         [](Stage& s) { s.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true); },
         [](Stage&) {}, always, 300});
    list.push_back({"editor", openClipWithoutHelp, openClip, previewPainted, 300});
    list.push_back({"help-overlay", [](Stage&) {}, openClip,
                    [](Stage& s) {
                        return previewPainted(s) && s.editor->helpView() &&
                               s.editor->helpView()->acceptsTaps();
                    },
                    100});
    list.push_back({"saving", openClipWithoutHelp,
                    [](Stage& s) {
                        s.editor->openFile(s.clip);
                        waitFor([&] { return previewPainted(s); }, kStateTimeoutMs);
                        hubOf(s).isSaved = false;
                    },
                    [](Stage& s) {
                        return hubOf(s).isSaved.value() != false ||
                               hubOf(s).savingProgress.value() > 0;
                    },
                    0});
    list.push_back(
        {"export-sheet", openClipWithoutHelp,
         [](Stage& s) {
             s.editor->openFile(s.clip);
             waitFor([&] { return previewPainted(s); }, kStateTimeoutMs);
             s.editor->openExportSheet();
         },
         [](Stage& s) { return s.editor->exportSheet() && s.editor->exportSheet()->hasEstimate(); },
         200});
    list.push_back({"saving-time-left", openClipWithoutHelp,
                    [](Stage& s) {
                        s.editor->openFile(s.clip);
                        waitFor([&] { return previewPainted(s); }, kStateTimeoutMs);
                        // The slowest settings, so the save lasts until its time left is known.
                        s.editor->viewModel()->videoCompositor()->setExportOptions(
                            {.frameRate = 60, .quality = ExportQuality::best});
                        hubOf(s).isSaved = false;
                    },
                    [](Stage& s) {
                        return hubOf(s).isSaved.value() != false ||
                               hubOf(s).savingSecondsLeft.value().has_value();
                    },
                    0});
    list.push_back({"saved", openClipWithoutHelp,
                    [](Stage& s) {
                        s.editor->openFile(s.clip);
                        waitFor([&] { return previewPainted(s); }, kStateTimeoutMs);
                        hubOf(s).isSaved = false;
                    },
                    [](Stage& s) { return hubOf(s).isSaved.value() == true; }, 1700});
    list.push_back({"save-failed",
                    [](Stage& s) {
                        openClipWithoutHelp(s);
                        // A library folder that cannot be made: a file stands where it should be.
                        const fs::path blocker =
                            fs::path(s.libraryFolder).parent_path() / "blocker";
                        std::ofstream(blocker) << "not a folder";
                        s.libraryFolder = (blocker / "library").string();
                    },
                    [](Stage& s) {
                        s.editor->openFile(s.clip);
                        waitFor([&] { return previewPainted(s); }, kStateTimeoutMs);
                        hubOf(s).isSaved = false;
                    },
                    [](Stage& s) { return hubOf(s).saveFailed.value().has_value(); }, 400});
    // A slowed stretch paused between two source frames: the preview shows the frame smooth slow
    // motion makes there (0.3× from the start; output 0.5 s is source 0.15 s, halfway between
    // source frames 4 and 5).
    list.push_back({"slow-motion-between-frames", openClipWithoutHelp,
                    [](Stage& s) {
                        s.editor->openFile(s.clip);
                        waitFor([&] { return previewPainted(s); }, kStateTimeoutMs);
                        auto before = s.editor->playerView()->player();
                        hubOf(s).startSpeedApplying = 0.3;
                        waitFor([&] { return s.editor->playerView()->player() != before; });
                        hubOf(s).isPlaying = false;
                        s.editor->playerView()->player()->seek(
                            MediaTime::make(1, 2), MediaTime::zero(), MediaTime::zero());
                    },
                    [](Stage& s) {
                        auto player = s.editor->playerView()->player();
                        return player && player->currentTime() == MediaTime::make(1, 2);
                    },
                    800});
    appendControlsTourStates(list);
    appendTrimTourStates(list);
    appendDraftTourStates(list);
    appendOnboardingTourStates(list);
    MusicTour::addStates(list);
    return list;
}

int Tour::run(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "vantro --tour: cannot make the folder %s\n", folder.c_str());
        return 1;
    }
    int failures = 0;
    const bool made = visit(states(), [&](const State& state, Stage& stage, bool ready) {
        const std::string file = (fs::path(folder) / (state.name + ".png")).string();
        const QPixmap picture = stage.window->grab();
        if (!ready)
            std::fprintf(stderr, "vantro --tour: %s did not reach its moment; drawn as it is\n",
                         state.name.c_str());
        if (picture.save(QString::fromStdString(file), "PNG")) {
            std::printf("%s (%dx%d)\n", file.c_str(), picture.width(), picture.height());
        } else {
            std::fprintf(stderr, "vantro --tour: cannot write %s\n", file.c_str());
            ++failures;
        }
        if (!ready)
            ++failures;
    });
    return made && failures == 0 ? 0 : 1;
}

bool Tour::visit(const std::vector<State>& states, const Look& look) {
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() / ("vantro-tour-" + std::to_string(::getpid()));
    fs::create_directories(work, ec);
    MusicTour::configureCatalogue(work.string());
    const std::string clip = (work / "tour-clip.mp4").string();
    if (!makeClip(clip)) {
        std::fprintf(stderr, "vantro --tour: ffmpeg could not make the tour's clip\n");
        fs::remove_all(work, ec);
        return false;
    }
    int index = 0;
    const double screenWidth = MainScreen::width();
    const double screenHeight = MainScreen::height();
    for (const State& state : states) {
        Stage stage;
        stage.defaults = std::make_shared<MemoryUserDefaults>();
        stage.clip = clip;
        const fs::path stateFolder = work / ("state-" + std::to_string(++index));
        fs::create_directories(stateFolder, ec);
        stage.libraryFolder = (stateFolder / "library").string();
        stage.stateFolder = stateFolder.string();
        ControllersFactory::keepDrafts({});  // only the states of drafts keep any
        // The editor's states are later launches; the onboarding's say otherwise.
        stage.defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, true);
        state.configure(stage);
        if (state.screenHeight > 0)
            MainScreen::setSize(state.screenWidth, state.screenHeight);
        stage.defaults->setArray(FolderPhotoLibrary::kStatusKey,
                                 {DefaultsValue(std::string("authorized"))});
        MediaManagerImpl::configureShared(
            std::make_shared<FolderPhotoLibrary>(stage.libraryFolder, stage.defaults,
                                                 std::make_shared<GrantingPrompt>()),
            std::make_shared<NoSettings>());
        auto* window = new PhoneWindow;
        stage.window = window;
        {
            UserFlowCoordinator coordinator(window, stage.defaults);
            coordinator.start();
            stage.editor = coordinator.editor();
        }
        spin(50);
        state.act(stage);
        const bool ready = waitFor([&] { return state.ready(stage); }, kStateTimeoutMs);
        spin(state.settleMs);
        look(state, stage, ready);
        delete window;
        MainScreen::setSize(screenWidth, screenHeight);
        spin(50);
    }
    fs::remove_all(work, ec);
    return true;
}

}  // namespace vantro
