#include "Flows/RedactorScreen/Controller/RedactorScreen.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Core/UserDefaults.h"
#include "Engine/DraftFiles.h"
#include "Engine/DraftKeeper.h"
#include "Engine/ExportOptions.h"
#include "Engine/ExportSizeEstimate.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/RedactorScreenViewsFactory.h"
#include "Engine/VideoCompositor.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/AppDialog.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/DesktopWindow.h"
#include "Flows/Common/EngineTexts.h"
#include "Flows/Common/ScreenStack.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Controller/MessageView.h"
#include "Flows/RedactorScreen/Controller/RedactorScreenViews.h"
#include "Flows/RedactorScreen/Controller/VideoItemProvider.h"
#include "Flows/RedactorScreen/Views/AddVideo/DraftListView.h"

#include "Flows/RedactorScreen/Views/AddVideo/AddVideoView.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/ExportSheet/ExportSheetView.h"
#include "Flows/RedactorScreen/Views/Help/HelpView.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarView.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarViewModel.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Flows/RedactorScreen/Views/Save/SaveView.h"
#include "Flows/RedactorScreen/Views/Save/SaveViewModel.h"
#include "Flows/RedactorScreen/Views/Spinner/SpinnerView.h"
#include "Media/Asset.h"
#include "Music/SoundProvider.h"

namespace vantro {

namespace {

constexpr const char* kMovieType = "public.movie";
constexpr int kHelpDelayMs = 900;
constexpr int kFailedSaveMessageMs = 6000;

// What the picker's flow measures: a picture of some size. Still images and streams without a
// duration are not videos either.
bool isUsableVideo(const std::shared_ptr<Asset>& asset) {
    if (!asset || asset->error())
        return false;
    // An asset that opens without error can still lack a picture or a duration, as a sound file or
    // a still image does.
    const Size size = asset->displaySize();
    return size.width > 0 && size.height > 0 && asset->durationSeconds() > 0;
}

// Sound that can be read and no picture at all (an MP3's cover image is no picture).
bool isSoundOnly(const std::shared_ptr<Asset>& asset) {
    return asset && !asset->error() && asset->firstTrack(MediaType::audio) &&
           !asset->firstTrack(MediaType::video) && asset->durationSeconds() > 0;
}

// The widest a file's name is written in a question, in pixels (the screen is 320 … 428 wide).
constexpr int kNameInQuestionWidth = 240;

// The file dialog's filter: the video containers FFmpeg reads.
const char* const kVideoFilter =
    "*.mp4 *.m4v *.mov *.qt *.mkv *.webm *.avi *.3gp *.3g2 *.mts *.m2ts *.ts *.mpg "
    "*.mpeg *.wmv *.flv *.ogv";

}  // namespace

RedactorScreen::RedactorScreen(std::shared_ptr<RedactorScreenViewModel> viewModel,
                               std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), defaults_(std::move(defaults)) {
    setAcceptDrops(true);
    // Holds the focus for its keys when given it or clicked, but is not a stop of its own for Tab.
    setFocusPolicy(Qt::ClickFocus);
}

RedactorScreen::~RedactorScreen() {
    // The dialog's parent is the window, which may outlive this screen, so it is not left to
    // parent ownership.
    if (picker_)
        picker_->deleteLater();
}

void RedactorScreen::loadViewIfNeeded() {
    if (viewLoaded_)
        return;
    // Set before building, so a nested call returns at once. Views come before bindings, since
    // observers can be called with initial values and touch them.
    viewLoaded_ = true;
    buildViews();
    bind();
    installShortcuts();
}

void RedactorScreen::buildViews() {
    const auto& factory = *viewModel_->factory();
    const auto& hub = viewModel_->redactorMediator();
    // 1. The background.
    setAutoFillBackground(true);
    setBackground(false);
    // 2. The bottom controls' height.
    bottomControlsHeight_ = screenValue<double>(
        {{667, 299}, {736, 299}, {812, 337}, {844, 350}, {896, 369}, {926, 381}}, 278);
    // 3. The preview, placed by frame.
    playerView_ = makePlayerView(factory, this);
    auto* layout = new AnchorLayout(this);
    // 4. The bottom controls: left, right and bottom edges on the screen's, height
    //    bottomControlsHeight_ (they sit between the preview and the save screen).
    bottomControlsView_ = new BottomControlsView(viewModel_);
    //    The music panel in its place there, with the bottom controls as its delegate.
    auto* musicView = new MusicView(MusicViewViewModel{hub});
    musicView->delegate = bottomControlsView_;
    bottomControlsView_->setMusicView(musicView);
    layout->addWidget(
        bottomControlsView_,
        Anchors().withLeft(0).withRight(0).withBottom(0).withHeight(bottomControlsHeight_));
    // 5. The save screen.
    saveView_ = new SaveView(std::make_shared<SaveViewModel>(hub));
    layout->addWidget(saveView_, Anchors::pinAll());
    // 6. The navigation bar, at its own height.
    navBarView_ = makeNavBarView(factory);
    navBarView_->setSaveRequest([this] { openExportSheet(); });
    layout->addWidget(navBarView_, Anchors().withLeft(0).withTop(0).withRight(0).withHeight(
                                       navBarView_->height()));
    // 7. The add-video screen.
    addVideoView_ =
        new AddVideoView(std::make_shared<AddVideoViewModel>(hub, Configuration{}, defaults_));
    layout->addWidget(addVideoView_, Anchors::pinAll());
    //    Over it, the recent drafts.
    if (draftKeeper_) {
        draftListView_ = new DraftListView(draftKeeper_);
        layout->addWidget(
            draftListView_,
            Anchors().withLeft(0).withRight(0).withBottom(0).withHeight(bottomControlsHeight_));
        connect(draftListView_, &DraftListView::continueRequested, this,
                [this](const Draft& draft) { continueDraft(draft); });
    }
    // 8. The loading spinner.
    spinnerView_ = new SpinnerView(hub);
    layout->addWidget(spinnerView_, Anchors::pinAll());
    // Notes for the user float over everything and never take a click.
    messageView_ = new MessageView(this);
}

void RedactorScreen::bind() {
    auto& hub = *viewModel_->redactorMediator();
    auto* self = this;
    hub.videoAsset.bind(draftsLifetime_, true, {kInitial, kNew}, [self](const auto& asset, auto) {
        if (self->draftListView_)
            self->draftListView_->setActive(!asset);
    });
    hub.isSaved.bind(lifetime_, true, {kInitial, kNew}, [self](std::optional<bool> saved, auto) {
        self->setBackground(saved.has_value());
    });
    hub.openChooseMusic.bind(lifetime_, true, {kNew}, [self](bool open, auto) {
        if (!open || !self->musicListScreenMaker_)
            return;
        if (QWidget* screen = self->musicListScreenMaker_())
            self->presentFullScreen(screen);
    });
    hub.videoAsset.bind(
        lifetime_, true, {kInitial, kNew}, [self](const std::shared_ptr<Asset>& asset, auto) {
            self->updateWindowTitle();
            if (!asset || !self->defaults_ || self->defaults_->boolForKey(kWasShowedHelpViewKey))
                return;
            self->showHelpView();
            self->defaults_->setBool(kWasShowedHelpViewKey, true);
        });
    hub.isNeedToOpenRhotoLibrary.bind(lifetime_, true, {kInitial, kNew}, [self](bool open, auto) {
        if (open)
            self->openPhotoPicker();
    });
    hub.saveFailed.bind(lifetime_, true, {kNew},
                        [self](const std::optional<std::string>& why, auto) {
                            if (why)
                                self->showMessage(EngineTexts::message(*why), kFailedSaveMessageMs);
                        });
    hub.playbackFailed.bind(
        lifetime_, true, {kNew}, [self](const std::optional<std::string>& why, auto) {
            if (why)
                self->showMessage(
                    tr("The video can't be played any more: %1").arg(QString::fromStdString(*why)),
                    kFailedSaveMessageMs);
        });
}

void RedactorScreen::installShortcuts() {
    // The editor's keys act only while no screen is presented over it (the onboarding, the
    // music list, the terms page).
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] {
        if (!isOnTopScreen(this))
            return;
        auto& hub = *viewModel_->redactorMediator();
        if (isSaving()) {
            showMessage(tr(kWaitForSaveMessage));
            return;
        }
        hub.isPlaying = false;
        hub.isNeedToOpenRhotoLibrary = true;
    });
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] {
        if (isOnTopScreen(this))
            saveShortcut();
    });
    // Controls that need Space (the speed dial's apply button) claim it ahead of this shortcut.
    auto* play = new QShortcut(QKeySequence(Qt::Key_Space), this);
    playShortcut_ = play;
    connect(play, &QShortcut::activated, this, [this] {
        if (!isOnTopScreen(this))
            return;
        const auto& hub = *viewModel_->redactorMediator();
        if (hub.videoAsset.value() && !hub.isSaved.value().has_value())
            viewModel_->factory()->playersManager()->togglePlay();
    });
}

void RedactorScreen::saveShortcut() {
    const auto& hub = *viewModel_->redactorMediator();
    if (exportSheet_) {
        exportSheet_->accept();  // Ctrl+S twice: open the sheet, save with what it shows
        return;
    }
    if (hub.videoAsset.value() && !hub.isSaved.value().has_value() && navBarView_)
        navBarView_->save();
}

ExportSheetView* RedactorScreen::exportSheet() const {
    return exportSheet_;
}

void RedactorScreen::openExportSheet() {
    const auto& hub = *viewModel_->redactorMediator();
    if (exportSheet_ || !hub.videoAsset.value() || hub.isSaved.value().has_value())
        return;
    std::shared_ptr<VideoCompositor> compositor = viewModel_->videoCompositor();
    const ExportOptions remembered = defaults_ ? loadExportOptions(*defaults_) : ExportOptions{};
    const auto video = compositor->videoComposition();
    auto* sheet = new ExportSheetView(
        remembered, video ? video->renderSize() : Size{},
        [compositor](const ExportOptions& options, ExportSizeEstimate::Done done) {
            return ExportSizeEstimate::start(*compositor, options, std::move(done));
        },
        this);
    exportSheet_ = sheet;
    // Space belongs to the sheet's buttons while it is open.
    if (playShortcut_)
        playShortcut_->setEnabled(false);
    auto end = [this, sheet] {
        sheet->hide();
        sheet->deleteLater();
        if (playShortcut_)
            playShortcut_->setEnabled(true);
        setFocus();
    };
    sheet->onAccept = [this, end, compositor](const ExportOptions& options) {
        if (defaults_)
            storeExportOptions(*defaults_, options);
        compositor->setExportOptions(options);
        end();
        // The library's permission, then the saving state.
        if (navBarView_)
            navBarView_->viewModel()->startSaving();
    };
    sheet->onClose = end;
    sheet->setGeometry(rect());
    sheet->show();
    sheet->raise();
    sheet->saveButton()->setFocus();
}

void RedactorScreen::setBackground(bool onSaveScreen) {
    QPalette p = palette();
    p.setColor(QPalette::Window, onSaveScreen ? rgb255(255, 255, 255) : rgb255(242, 242, 246));
    setPalette(p);
}

// With an asset at /videos/clip.mp4 the title is "clip.mp4 — Vantro"; without one it is the plain
// name.
void RedactorScreen::updateWindowTitle() {
    const auto& asset = viewModel_->redactorMediator()->videoAsset.value();
    QString title = "Vantro";
    if (asset)
        title = QFileInfo(QString::fromStdString(asset->url())).fileName() + " — Vantro";
    setWindowTitle(title);
    // When embedded, this widget's own title is not displayed, so the enclosing window gets it
    // too.
    if (window() != this)
        window()->setWindowTitle(title);
}

void RedactorScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateWindowTitle();
    viewModel_->redactorMediator()->haveAllViewsAdded = true;
}

bool RedactorScreen::isSaving() const {
    // An empty optional does not equal false, so this holds only during a running save, not while
    // editing or after the value turns true.
    return viewModel_->redactorMediator()->isSaved.value() == false;
}

void RedactorScreen::openPhotoPicker() {
    if (picker_)
        picker_->deleteLater();
    auto* dialog = new QFileDialog(desktopWindow(this), tr("Open a video"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("Videos (%1)").arg(kVideoFilter), tr("All files (*)")});
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(pickerFolder());
    picker_ = dialog;
    QPointer<RedactorScreen> self(this);
    connect(dialog, &QFileDialog::finished, this, [self, dialog](int result) {
        // The file-name completer's list is a window of its own, which the dialog's answer
        // leaves up over the editor: it goes with the dialog.
        for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
            if (completer->popup())
                completer->popup()->hide();
        }
        if (!self)
            return;
        std::vector<std::shared_ptr<VideoItemProvider>> results;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) {
            results.push_back(std::make_shared<FileItemProvider>(files.first().toStdString()));
            if (self->defaults_)
                self->defaults_->setArray(
                    kLastVideoFolderKey,
                    {DefaultsValue(QFileInfo(files.first()).absolutePath().toStdString())});
        }
        self->didFinishPicking(std::move(results));
    });
    dialog->open();
}

QString RedactorScreen::pickerFolder() const {
    // The folder the last video came from, else the user's videos folder.
    if (defaults_) {
        if (auto last = defaults_->arrayForKey(kLastVideoFolderKey); last && !last->empty()) {
            if (auto* folder = std::get_if<std::string>(&last->front());
                folder && QFileInfo(QString::fromStdString(*folder)).isDir())
                return QString::fromStdString(*folder);
        }
    }
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return QFileInfo(videos).isDir() ? videos : QDir::homePath();
}

void RedactorScreen::didFinishPicking(std::vector<std::shared_ptr<VideoItemProvider>> results) {
    if (picker_ && picker_->isVisible())
        picker_->hide();
    if (results.empty())
        return;
    if (isSaving()) {
        showMessage(tr(kWaitForSaveMessage));
        return;
    }
    auto provider = results.front();
    QPointer<RedactorScreen> self(this);
    auto hub = viewModel_->redactorMediator();
    // Background completions reach the screen and the hub only through the main queue.
    auto onMain = [self](std::function<void(RedactorScreen&)> work) {
        mainQueue().async([self, work = std::move(work)] {
            if (self)
                work(*self);
        });
    };
    auto setSpinner = [hub](bool animating) {
        mainQueue().async([hub, animating] { hub->isSpinnerAnimating = animating; });
    };
    provider->loadInPlaceFileRepresentation(kMovieType, [=](std::optional<std::string> url) {
        if (!url) {
            consoleLog("The picked item has no file");
            onMain([](RedactorScreen& s) { s.pickFailed(); });
            return;
        }
        auto asset = Asset::assetWithURL(*url);
        if (isUsableVideo(asset)) {
            onMain([asset](RedactorScreen& s) { s.handOver(asset); });
            return;
        }
        if (isSoundOnly(asset)) {
            consoleLog("The picked file " + *url + " holds sound but no picture");
            onMain([path = *url](RedactorScreen& s) { s.offerAsMusic(path); });
            return;
        }
        if (const std::string why = asset ? asset->pictureRefusal() : ""; !why.empty()) {
            consoleLog("The video is too large: " + why);
            onMain([why](RedactorScreen& s) { s.pickFailed(why); });
            return;  // reading it again would not make it smaller
        }
        setSpinner(true);
        provider->loadDataRepresentation(kMovieType, [=](bool gotData) {
            if (!gotData) {
                consoleLog("The video's data could not be fetched");
                setSpinner(false);
                onMain([](RedactorScreen& s) { s.pickFailed(); });
                return;
            }
            provider->loadInPlaceFileRepresentation(
                kMovieType, [=](std::optional<std::string> again) {
                    auto fetched = again ? Asset::assetWithURL(*again) : nullptr;
                    if (!isUsableVideo(fetched)) {
                        consoleLog("The fetched video cannot be read either");
                        setSpinner(false);
                        onMain([](RedactorScreen& s) { s.pickFailed(); });
                        return;
                    }
                    onMain([fetched](RedactorScreen& s) { s.handOver(fetched); });
                    setSpinner(false);
                });
        });
    });
}

HelpView* RedactorScreen::helpView() const {
    return helpView_;
}

void RedactorScreen::pickFailed(const std::string& why) {
    showMessage(why.empty()
                    ? tr(kUnusableFileMessage)
                    : tr("%1: %2").arg(tr(kUnusableFileMessage), QString::fromStdString(why)));
}

void RedactorScreen::offerAsMusic(const std::string& path) {
    if (isSaving()) {
        showMessage(tr(kWaitForSaveMessage));
        return;
    }
    const QString name = fontMetrics().elidedText(
        QFileInfo(QString::fromStdString(path)).fileName(), Qt::ElideMiddle, kNameInQuestionWidth);
    if (!viewModel_->redactorMediator()->videoAsset.value()) {
        showMessage(tr("“%1” has no picture, only sound. Open a video first; then this file can "
                       "be its music.")
                        .arg(name),
                    kFailedSaveMessageMs);
        return;
    }
    viewModel_->redactorMediator()->isPlaying = false;  // the preview waits for the answer
    auto* dialog = new AppDialog(this);
    dialog->setObjectName("musicInsteadQuestion");
    dialog->setTitle(tr("“%1” has no picture").arg(name));
    dialog->setText(tr("It holds only sound. Use it as the music of this video?"));
    QPushButton* use = dialog->addButton(tr("Use as music"), AppDialog::Role::primary);
    dialog->setCancelButton(dialog->addButton(tr("Cancel")));
    QPointer<RedactorScreen> self(this);
    connect(dialog, &AppDialog::finished, this, [self, use, path](QPushButton* answer) {
        if (self && answer == use)
            self->layMusic(path);
    });
    dialog->open();
}

void RedactorScreen::layMusic(const std::string& path) {
    auto& hub = *viewModel_->redactorMediator();
    if (!hub.videoAsset.value() || isSaving())
        return;
    // The music strip applies what joins its list, as with a file chosen from the music list.
    hub.currentTabItem = ToolType::music;
    SoundProvider::shared()->addFileToTopList(path);
}

void RedactorScreen::handOver(std::shared_ptr<Asset> asset) {
    auto& hub = *viewModel_->redactorMediator();
    if (isSaving()) {
        showMessage(tr(kWaitForSaveMessage));
        return;
    }
    // Through empty first, so every part of the editor resets.
    if (hub.videoAsset.value())
        hub.videoAsset = nullptr;
    const std::string video = asset ? DraftFiles::absolutePath(asset->url()) : std::string();
    hub.videoAsset = std::move(asset);
    if (!draftKeeper_ || video.empty())
        return;
    std::optional<Draft> pending = std::exchange(pendingDraft_, std::nullopt);
    if (pending && pending->source.path == video) {
        std::string error;
        if (!draftKeeper_->continueDraft(*pending, &error))
            showMessage(EngineTexts::message(error));
        return;
    }
    offerDraft(video);
}

void RedactorScreen::setDraftKeeper(std::shared_ptr<DraftKeeper> keeper) {
    draftKeeper_ = std::move(keeper);
}

void RedactorScreen::continueDraft(const Draft& draft) {
    pendingDraft_ = draft;
    openFile(draft.source.path);
}

void RedactorScreen::offerDraft(const std::string& video) {
    QPointer<RedactorScreen> self(this);
    draftKeeper_->findDraft(video, [self, video](std::optional<Draft> draft) {
        if (!self || !draft)
            return;
        // Only while that video is still open and untouched.
        auto asset = self->viewModel_->redactorMediator()->videoAsset.value();
        if (!asset || DraftFiles::absolutePath(asset->url()) != video ||
            self->draftKeeper_->hasEdits())
            return;
        // The preview waits for the answer.
        self->viewModel_->redactorMediator()->isPlaying = false;
        auto* dialog = new AppDialog(self);
        dialog->setObjectName("continueDraftQuestion");
        dialog->setTitle(tr("Continue where you left off?"));
        dialog->setText(tr("This video has a draft from an earlier session."));
        QPushButton* carryOn = dialog->addButton(tr("Continue"), AppDialog::Role::primary);
        QPushButton* startOver = dialog->addButton(tr("Start over"));
        // Esc answers nothing: the draft stays as it is (offered again next time, until an edit
        // of this session takes its place).
        const Draft kept = *draft;
        connect(dialog, &AppDialog::finished, self,
                [self, carryOn, startOver, kept](QPushButton* answer) {
                    if (!self)
                        return;
                    if (answer == carryOn) {
                        std::string error;
                        if (!self->draftKeeper_->continueDraft(kept, &error))
                            self->showMessage(EngineTexts::message(error));
                    } else if (answer == startOver) {
                        self->draftKeeper_->removeDraft(self->draftKeeper_->currentFile());
                    }
                });
        dialog->open();
    });
}

// Wraps the path as a picked item, so it goes through the same checks and messages as a choice in
// the dialog.
void RedactorScreen::openFile(const std::string& path) {
    didFinishPicking({std::make_shared<FileItemProvider>(path)});
}

void RedactorScreen::showMessage(const QString& text, int durationMs) {
    if (messageView_)
        messageView_->showMessage(text, durationMs);
}

void RedactorScreen::showHelpView() {
    // One help view at a time.
    if (helpView_)
        return;
    auto* help = new HelpView(this);
    help->setGeometry(rect());
    help->show();
    help->raise();
    // The help view was just raised over everything, so notes are lifted above it again.
    if (messageView_)
        messageView_->raise();
    helpView_ = help;
    help->appear(kHelpDelayMs);
}

void RedactorScreen::presentFullScreen(QWidget* screen) {
    // Reparenting hides a widget, so show() has to follow. The screen now belongs to this one and
    // is deleted with it.
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->show();
    screen->raise();
}

void RedactorScreen::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts anything with a URL; whether it is a usable local file is decided on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void RedactorScreen::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    const QUrl& url = urls.first();
    if (!url.isLocalFile()) {
        showMessage(tr(kUnusableFileMessage));
        return;
    }
    openFile(url.toLocalFile().toStdString());
}

}  // namespace vantro
