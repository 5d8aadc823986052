#include "Flows/MusicList/Controller/MusicListScreen.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "Core/Console.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/DesktopWindow.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/RovingFocus.h"
#include "Flows/Common/ScreenStack.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/MusicList/Controller/MusicListViewModel.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreenViewModelImpl.h"
#include "Flows/MusicList/Views/FileCellMusicListScreen.h"
#include "Flows/MusicList/Views/TopBarMusicListScreen.h"
#include "Flows/RedactorScreen/Views/Music/MusicMessage.h"
#include "Media/Asset.h"
#include "Media/AudioPlayer.h"
#include "Music/Sound.h"
#include "Music/SoundProvider.h"

namespace vantro {
namespace {

// Length of both the slide in and the slide out.
constexpr int kSlideMs = 300;

void openFileDialog(QWidget* parent, std::function<void(std::optional<std::string>)> chosen) {
    auto* dialog = new QFileDialog(
        desktopWindow(parent), MusicListScreen::tr("Choose a music file"),
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
        MusicListScreen::tr("Audio files (%1)").arg("*.mp3 *.m4a *.wav *.flac *.ogg"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString& file) { chosen(file.toStdString()); });
    dialog->open();
}

// Why PATH cannot be laid under a video, or nothing when it holds sound that can be read.
std::optional<QString> notAudioReason(const std::string& path) {
    QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || !info.isReadable())
        return MusicListScreen::tr(
                   "“%1” cannot be opened. Choose an mp3, m4a, wav, flac or ogg file.")
            .arg(info.fileName());
    auto asset = Asset::assetWithURL(path);
    if (!asset || asset->error() || !asset->firstTrack(MediaType::audio) ||
        !(asset->duration() > MediaTime::zero())) {
        if (asset && asset->error())
            consoleLog("music list: " + path + ": " + asset->error()->message());
        return MusicListScreen::tr(
                   "“%1” is not an audio file. Choose an mp3, m4a, wav, flac or ogg file.")
            .arg(info.fileName());
    }
    return std::nullopt;
}

}  // namespace

MusicListScreen::MusicListScreen(QWidget* parent)
    : QWidget(parent),
      topBar(new TopBarMusicListScreen),
      tableView(new QScrollArea),
      fileChooser(openFileDialog) {
    markPresentedScreen(this);
    viewDidLoad();
}

MusicListScreen::~MusicListScreen() {
    // A screen that goes without being dismissed (the window closing) leaves no row previewing;
    // after a dismissal a track marked playing is the strip's applied one.
    player_ = nullptr;
    if (!dismissing_)
        returnPreviewingRows();
    // The rows are child widgets, deleted by the QWidget destructor after this body has run.
    // Clearing the delegate keeps them from calling into a screen that is already partly
    // destroyed.
    for (auto* cell : cells_)
        cell->cellDelegate = nullptr;
}

void MusicListScreen::viewDidLoad() {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("vantro--MusicListScreen { background: white; }");
    topBarHeight = screenValue<double>({{812, 88}, {844, 88}, {896, 88}, {926, 88}}, topBarHeight);
    auto* layout = new AnchorLayout(this);
    layout->addWidget(topBar,
                      Anchors().withTop(0).withLeft(0).withRight(0).withHeight(topBarHeight));
    layout->addWidget(tableView,
                      Anchors().withTop(topBarHeight).withLeft(0).withRight(0).withBottom(0));
    QPointer<MusicListScreen> self(this);
    topBar->tappedCloseButton = [self] {
        if (self)
            self->closeScreen();
    };

    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(tableView, QAccessible::List, tr("Tracks"));
    tableView->setWidgetResizable(true);
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget;
    rows_->setAttribute(Qt::WA_StyledBackground);
    rows_->setStyleSheet("background: white;");
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    fileCell_ = new FileCellMusicListScreen;
    rowsLayout_->addWidget(fileCell_);
    rowsLayout_->addStretch(1);
    tableView->setWidget(rows_);
    tableView->viewport()->setStyleSheet("background: white;");
    connect(fileCell_, &FileCellMusicListScreen::tapped, this, [this] { chooseFile(); });
    roving_ = new RovingFocus(
        Qt::Vertical,
        [this] {
            QList<QWidget*> items{fileCell_};
            for (size_t i = 0; i < shown_; ++i)
                items.append(cells_[i]);
            return items;
        },
        this);
    roving_->refresh();
}

void MusicListScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeScreen();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MusicListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns,
    // and must not load the list again.
    if (event->spontaneous())
        return;
    // Shown over a screen by someone else's hand: it slides in over all of it all the same.
    if (!presented_ && parentWidget())
        present(parentWidget(), true);
    viewWillAppear();
}

void MusicListScreen::viewWillAppear() {
    if (!viewModel)
        return;
    QPointer<MusicListScreen> self(this);
    // Bound before the assignment below, so that the new list reaches reloadData().
    viewModel->sounds().bind(observations_, true, {kNew},
                             [self](const std::vector<std::shared_ptr<Sound>>&, ObservableOptions) {
                                 if (self)
                                     self->reloadData();
                             });
    viewModel->sounds() = viewModel->provider()->otherSounds();
}

void MusicListScreen::reloadData() {
    const std::vector<std::shared_ptr<Sound>> empty;
    const auto& sounds = viewModel ? viewModel->sounds().value() : empty;
    for (size_t row = 0; row < sounds.size(); ++row) {
        CellMusicListScreen* cell = nullptr;
        if (row < cells_.size()) {
            cell = cells_[row];
            cell->prepareForReuse();
        } else {
            cell = new CellMusicListScreen;
            cell->setObjectName(CellMusicListScreen::kReuseIdentifier);
            // After the file row, before the stretch.
            rowsLayout_->insertWidget(static_cast<int>(row) + 1, cell);
            cells_.push_back(cell);
        }
        cell->cellDelegate = this;
        cell->viewModel->sound() = sounds[row];
        cell->show();
    }
    for (size_t row = sounds.size(); row < cells_.size(); ++row) {
        cells_[row]->prepareForReuse();
        cells_[row]->hide();
    }
    shown_ = sounds.size();
    roving_->refresh();
}

std::vector<CellMusicListScreen*> MusicListScreen::visibleCells() const {
    // cells_ never shrinks and shown_ is set after it has grown, so the range stays within the
    // vector.
    return std::vector<CellMusicListScreen*>(cells_.begin(), cells_.begin() + shown_);
}

void MusicListScreen::playPreview(const std::string& url) {
    // The old preview is stopped before its successor is made, so two never sound together.
    if (player_)
        player_->stop();
    player_ = AudioPlayer::make(url);
    // A url that gives no player leaves player_ null, which the rest of the class reads as no
    // preview.
    if (player_)
        player_->play();
}

void MusicListScreen::returnPreviewingRows() {
    if (!viewModel)
        return;
    for (const auto& sound : viewModel->sounds().value()) {
        // Only tracks marked playing are touched; one still downloading keeps its state.
        if (sound->state.value() == SoundState::playing)
            sound->state = SoundState::downloaded;
    }
}

void MusicListScreen::useSound(const std::shared_ptr<Sound>& sound) {
    if (player_)
        player_->stop();
    if (viewModel)
        viewModel->provider()->addToTopList(sound);
    player_ = nullptr;
    returnPreviewingRows();
    dismiss(true);
}

void MusicListScreen::showMessage(const std::string& text) {
    MusicMessage::show(this, QString::fromStdString(text));
}

void MusicListScreen::closeScreen() {
    // Releasing the player ends the preview.
    player_ = nullptr;
    returnPreviewingRows();
    dismiss(true);
}

void MusicListScreen::chooseFile() {
    if (!fileChooser)
        return;
    // The chooser may answer long after this call, when the screen has gone.
    QPointer<MusicListScreen> self(this);
    fileChooser(this, [self](std::optional<std::string> path) {
        if (self && path && !path->empty())
            self->useFile(*path);
    });
}

bool MusicListScreen::useFile(const std::string& path) {
    if (dismissing_)
        return false;
    if (auto why = notAudioReason(path)) {
        showMessage(why->toStdString());
        return false;
    }
    if (player_)
        player_->stop();
    player_ = nullptr;
    if (viewModel)
        viewModel->provider()->addFileToTopList(path);
    returnPreviewingRows();
    dismiss(true);
    return true;
}

void MusicListScreen::present(QWidget* host, bool animated) {
    presented_ = true;
    host_ = host;
    if (parentWidget() != host)
        setParent(host);
    host->installEventFilter(this);
    QRect full = host->rect();
    setGeometry(full);
    raise();
    if (animated) {
        move(0, full.height());
        slide_ = new QPropertyAnimation(this, "pos", this);
        slide_->setDuration(kSlideMs);
        slide_->setEasingCurve(QEasingCurve::OutCubic);
        slide_->setStartValue(QPoint(0, full.height()));
        slide_->setEndValue(QPoint(0, 0));
        show();
        slide_->start();
    } else {
        show();
    }
    // The keyboard works the screen on top: the focus leaves the editor underneath.
    if (QWidget* row = roving_->current())
        row->setFocus(Qt::OtherFocusReason);
}

void MusicListScreen::dismiss(bool animated) {
    if (dismissing_)
        return;
    // Set before anything else, so a second close during the slide does not start another one.
    dismissing_ = true;
    if (host_)
        host_->removeEventFilter(this);
    // Receivers of dismissed() still find a living screen, since deleteLater() waits for the event
    // loop.
    auto finish = [this] {
        hide();
        emit dismissed();
        deleteLater();
    };
    // Without a parent or while hidden there is nothing to slide, so the screen finishes at once.
    if (!animated || !parentWidget() || !isVisible()) {
        finish();
        return;
    }
    // Both animations drive pos, so the slide in must end before the slide out begins.
    if (slide_)
        slide_->stop();
    auto* away = new QPropertyAnimation(this, "pos", this);
    away->setDuration(kSlideMs);
    away->setEasingCurve(QEasingCurve::InCubic);
    // Starts from where the screen is now. Closed at y 300 during the slide in over a host 812
    // high, it travels from 300 to 812 without a jump.
    away->setStartValue(pos());
    away->setEndValue(QPoint(0, parentWidget()->height()));
    connect(away, &QPropertyAnimation::finished, this, finish);
    away->start();
}

bool MusicListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize && !dismissing_)
        setGeometry(host_->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantro
