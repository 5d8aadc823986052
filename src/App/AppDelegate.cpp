#include "App/AppDelegate.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "App/AppSettings.h"
#include "App/ControllersFactory.h"
#include "App/DeviceSoundWarmup.h"
#include "App/FirstPaint.h"
#include "App/LibraryPermissionDialog.h"
#include "App/MainThreadProbe.h"
#include "App/ModulePath.h"
#include "App/PhoneWindow.h"
#include "App/PoliticsTermController.h"
#include "App/QuitSignals.h"
#include "App/RemoteConfig.h"
#include "App/SettingsPage.h"
#include "App/StopSaveQuestion.h"
#include "App/Tour.h"
#include "App/TrackedPhotoLibrary.h"
#include "App/Translations.h"
#include "App/UserFlowCoordinator.h"
#include "App/WindowFrame.h"
#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/DraftFiles.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Media/AudioOutput.h"
#include "Media/MediaBackend.h"
#include "Media/PlayerReaper.h"
#include "Media/SoundOutputs.h"
#include "Music/SoundProvider.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/MainScreen.h"
#include "Platform/MusicPackResources.h"
#include "Platform/OnDemandResources.h"
#include "Platform/QtMainQueue.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {

namespace {

constexpr int kExitNoDisplay = 3;
constexpr int kExitBadArguments = 2;
constexpr int kLibraryCopyWaitMs = 30000;

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform;
}

}  // namespace

int AppDelegate::main(int argc, char** argv) {
    // Frames are several megabytes: reused heap blocks instead of fresh, zeroed pages each frame.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    std::string error;
    auto options = AppOptions::parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "vantro: %s\n%s", error.c_str(), AppOptions::usage().c_str());
        return kExitBadArguments;
    }
    if (options->help) {
        std::fputs(AppOptions::usage().c_str(), stdout);
        return 0;
    }
    if (options->tourFolder && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "vantro: no display to open the editor window on (DISPLAY is not set); "
                     "to edit without a window run: vantro-render --help\n");
        return kExitNoDisplay;
    }
    // The screen comes from the settings, the command line wins; it is fixed before the first
    // view is built. The window's scale only enlarges the drawing: points stay points.
    auto defaults = SettingsUserDefaults::standard();
    double width = MainScreen::kDefaultWidth, height = MainScreen::kDefaultHeight;
    if (auto size = AppSettings::screenSize(*defaults)) {
        width = size->first;
        height = size->second;
    }
    if (options->screenWidth) {
        width = *options->screenWidth;
        height = *options->screenHeight;
    }
    MainScreen::setSize(width, height);

    PoliticsTermController::prepareWebEngine();
    ProbedApplication app(argc, argv);
    QApplication::setApplicationName("Vantro");
    Translations::install();  // the system's language, when Vantro speaks it
    // The windows belong to the installed launcher (vantro.desktop) and show its icon.
    QApplication::setDesktopFileName("vantro");
    QApplication::setWindowIcon(QIcon::fromTheme("vantro"));
    setMainQueue(std::make_shared<QtMainQueue>());
    // The codecs load once the first window is painted (see below); a video opened before that
    // waits for them. Loading them any earlier does not bring a first launch's onboarding video
    // sooner: while a library loads no other thread can start, and building the window starts
    // several.
    MediaBackend::useModule(modulePath("libvantro_codecs.so").toStdString());
    // The sound device's outputs (Qt Multimedia, libpulse) load after the first paint too: sound
    // plays only once a video has opened.
    SoundOutputs::useModule(modulePath("libvantro_sound.so").toStdString());
    Fonts::registerApplicationFonts();
    int code = 0;
    if (options->tourFolder) {
        // The tour draws no first window to wait for: its clips need the codecs from the start.
        MediaBackend::preload();
        SoundOutputs::preload();
        code = Tour::run(*options->tourFolder);
    } else {
        ControllersFactory::keepDrafts(DraftFiles::folder());
        DeviceSoundWarmup soundWarmup;
        AppDelegate delegate(std::move(*options));
        if (!delegate.didFinishLaunching())
            return 1;
        // The window shows in its frame (a window of the desktop's own). The sound server is
        // connected to meanwhile, so that opening a video does not connect on the main thread.
        FirstPaint::then(delegate.window() ? delegate.window()->frame() : nullptr, [&soundWarmup] {
            MediaBackend::preload();
            SoundOutputs::preload();
            soundWarmup.start();
        });
        // A stop request closes the window as a click would: a running save is cancelled and
        // its files removed before the process ends, with 128 + the signal's number.
        int stoppedBy = 0;
        QuitSignals quitSignals([&delegate, &stoppedBy](int signal) {
            stoppedBy = signal;
            if (auto* window = delegate.window())
                window->close();
            QApplication::quit();
        });
        code = QApplication::exec();
        if (stoppedBy != 0)
            code = 128 + stoppedBy;
        ControllersFactory::finishDrafts();
    }
    // Settings reach the disk on their own thread; the last changes (the window's scale, made as
    // it closed) are waited for here, with the window already gone.
    SettingsUserDefaults::standardFile()->flush();
    // Players let go of at the end finish on their own thread while the sound system is still up.
    PlayerReaper::shared().finish();
    setMainQueue(nullptr);
    return code;
}

AppDelegate::AppDelegate(AppOptions options)
    : options_(std::move(options)), defaults_(SettingsUserDefaults::standard()) {}

PhoneWindow* AppDelegate::window() const {
    return window_;
}

// The window is deleted in the body, while the coordinator and the platform pieces are still
// alive, because members are destroyed only afterwards. If the window is already gone, the
// QPointer is null and the delete does nothing.
AppDelegate::~AppDelegate() {
    delete window_;
}

// Needs window_ to exist, since the prompt and the settings opener receive it. Must run before the
// coordinator starts, so that the media manager, sound and music are configured when the first
// screen is built.
void AppDelegate::installPlatform() {
    const std::string folder = FolderPhotoLibrary::folderFromSettings(*defaults_);
    prompt_ = std::make_shared<LibraryPermissionDialog>(folder, window_);
    settingsOpener_ = std::make_shared<SettingsPageOpener>(defaults_, window_);
    library_ = std::make_shared<TrackedPhotoLibrary>(
        std::make_shared<FolderPhotoLibrary>(folder, defaults_, prompt_));
    MediaManagerImpl::configureShared(library_, settingsOpener_);
    installDeviceSound();
    SoundProvider::configure(musicPackResources(), defaults_);
}

bool AppDelegate::didFinishLaunching() {
    // The remote-configuration client is configured first (its address is a setting; none by
    // default).
    RemoteConfig::configure();
    window_ = new PhoneWindow;
    // The window opens at the scale asked for (the command line, else the size it had last), or
    // smaller where that does not fit the desktop.
    scale_ = options_.scale.value_or(AppSettings::windowScale(*defaults_).value_or(1.0));
    window_->setPreferredScale(scale_);
    QObject::connect(
        window_->placeInFrame(), &WindowFrame::contentScaleChanged, window_, [this](double scale) {
            const WindowFrame* frame = window_ ? window_->frame() : nullptr;
            if (frame && frame->isVisible() && !frame->isMaximized() && !frame->isFullScreen())
                scale_ = scale;
        });
    window_->setCloseHandler([this] { return windowShouldClose(); });
    installPlatform();
    // The settings page is also a key press away (Ctrl+,).
    auto* settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), window_);
    auto opener = settingsOpener_;
    QObject::connect(settings, &QShortcut::activated, window_,
                     [opener] { opener->openSettings(); });
    coordinator_ = std::make_unique<UserFlowCoordinator>(window_, defaults_);
    // On a first launch the editor is made once the remote settings have answered.
    std::optional<std::string> openFile = options_.openFile;
    coordinator_->setEditorReady([openFile](RedactorScreen* editor) {
        if (openFile) {
            QPointer<RedactorScreen> shown(editor);
            const std::string file = *openFile;
            QTimer::singleShot(0, [shown, file] {
                if (shown)
                    shown->openFile(file);
            });
        }
    });
    coordinator_->start();
    return true;
}

bool AppDelegate::windowShouldClose() {
    if (closing_)
        return false;  // already waiting for the copy; the window closes when it ends
    // The window's size (as its scale) is kept for the next start, unless the command line chose
    // it.
    if (defaults_ && !options_.scale &&
        std::abs(scale_ - AppSettings::windowScale(*defaults_).value_or(1.0)) > 0.005)
        AppSettings::setWindowScale(*defaults_, std::round(scale_ * 100) / 100);
    RedactorScreen* editor = coordinator_ ? coordinator_->editor() : nullptr;
    if (editor && editor->isSaving() && !stopSaveConfirmed_) {
        // The edit itself is in its draft; only the movie being written would be lost.
        QPointer<PhoneWindow> window = window_;
        StopSaveQuestion::ask(window_, [this, window] {
            if (!window)
                return;
            stopSaveConfirmed_ = true;
            QTimer::singleShot(0, window, [window] { window->close(); });
        });
        return false;
    }
    if (editor && editor->isSaving()) {
        consoleLog("The window closes while saving: the save is stopped");
        // The session goes with the screen: the export is cancelled and its partial file removed.
        delete editor;
    }
    if (!library_ || library_->copiesRunning() == 0)
        return true;
    // A movie already being copied into the library is let finish, so none is left half-written;
    // the window stays responsive meanwhile and closes when the copy's end is posted.
    closing_ = true;
    showFinishingNotice();
    QPointer<PhoneWindow> window = window_;
    auto closeNow = [window] {
        if (window)
            window->close();
    };
    library_->whenCopiesEnd([this, closeNow] {
        closing_ = false;
        closeNow();
    });
    QTimer::singleShot(kLibraryCopyWaitMs, window_, [this, closeNow] {
        consoleLog("The copy into the library did not end in time: the window closes anyway");
        closing_ = false;
        closeNow();
    });
    return false;
}

void AppDelegate::showFinishingNotice() {
    auto* notice = new QLabel(
        QCoreApplication::translate("vantro::AppDelegate", "Finishing the save…"), window_);
    notice->setObjectName("finishingTheSave");
    notice->setAlignment(Qt::AlignCenter);
    notice->setAutoFillBackground(true);
    notice->setGeometry(window_->rect());
    notice->show();
    notice->raise();
}

}  // namespace vantro
