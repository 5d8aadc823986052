#include "Flows/MusicList/Views/CellMusicListScreen.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPointer>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/OpacityEffect.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/MusicList/Views/CellMusicListScreenDelegate.h"
#include "Flows/MusicList/Views/CellMusicListScreenViewModelImpl.h"
#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"
#include "Media/AudioPlayer.h"
#include "Music/Sound.h"
#include "Music/SoundProvider.h"
#include "ui_CellMusicListScreen.h"

namespace vantro {
namespace {

// Starting distance from the right edge. setUp() replaces it with 17 or 16 at the screen heights
// it lists and leaves it at 20 elsewhere.
constexpr double kUseButtonRightInNib = 20;
// Starting side of the ring, which setUp() lowers to 22 on screen heights it does not list.
constexpr double kProgressSideInNib = 28;
constexpr double kUseWidth = 64;
constexpr double kUseHeight = 30;

QString se(const char* normal, const char* small) {
    // Picks the small artwork on a screen exactly 568 high and the normal one on all others.
    return screenValue<QString>({{568, small}}, normal);
}

}  // namespace

CellMusicListScreen::CellMusicListScreen(QWidget* parent)
    : QWidget(parent),
      useButtonRight(Constraint::make(kUseButtonRightInNib)),
      viewModel(std::make_shared<CellMusicListScreenViewModelImpl>()),
      ui_(std::make_unique<Ui::CellMusicListScreen>()) {
    ui_->setupUi(this);
    statusTrack = ui_->statusTrack;
    statusTrackView = ui_->statusTrackView;
    nameLabel = ui_->nameLabel;
    albumLabel = ui_->albumLabel;
    progressView = ui_->progressView;
    useButton = ui_->useButton;
    setFixedHeight(kRowHeight);
    // The row takes the focus: Space plays or pauses its preview (or downloads it), Enter uses
    // it; the buttons are there for the pointer and for assistive technology.
    Accessibility::setRole(this, QAccessible::ListItem);
    KeyboardFocus::setTakesActivationKeys(this);
    setProperty("focusRingRadius", 4);
    statusTrackView->setFocusPolicy(Qt::NoFocus);
    useButton->setFocusPolicy(Qt::NoFocus);
    useButton->setAccessibleName(useButton->text());
    // The anchors give the buttons their sizes; push buttons would otherwise keep their own.
    for (QPushButton* button : {statusTrackView, useButton})
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("vantro--CellMusicListScreen { background: white; }");

    progressSideSizes = {Constraint::make(kProgressSideInNib),
                         Constraint::make(kProgressSideInNib)};
    auto* inner = new AnchorLayout(statusTrackView);
    inner->addWidget(statusTrack,
                     Anchors().withCenterX().withCenterY().withWidth(44).withHeight(44));
    Anchors ring = Anchors().withCenterX().withCenterY();
    ring.width = progressSideSizes[0];
    ring.height = progressSideSizes[1];
    inner->addWidget(progressView, ring);

    auto* row = new AnchorLayout(this);
    row->addWidget(statusTrackView,
                   Anchors().withLeft(16).withCenterY().withWidth(44).withHeight(44));
    row->addWidget(nameLabel, Anchors().withLeft(72).withTop(12).withRight(100).withHeight(22));
    row->addWidget(albumLabel, Anchors().withLeft(72).withTop(34).withRight(100).withHeight(18));
    Anchors use = Anchors().withCenterY().withWidth(kUseWidth).withHeight(kUseHeight);
    use.right = useButtonRight;
    row->addWidget(useButton, use);

    statusTrackView->setStyleSheet(
        "QPushButton { background: rgb(245, 246, 247); border: none; border-radius: 6px; }");
    nameLabel->setFont(Fonts::gilroySemiBold(15));
    nameLabel->setStyleSheet("color: black;");
    albumLabel->setFont(Fonts::gilroyMedium(12));
    albumLabel->setStyleSheet("color: rgb(140, 140, 150);");
    useButton->setFont(Fonts::gilroySemiBold(13));
    useButton->setGraphicsEffect(new OpacityEffect(useButton));
    useButton->installEventFilter(this);
    progressView->setLineWidth(1);
    progressView->setRingBackground(QColor(245, 246, 247));

    connect(statusTrackView, &QPushButton::clicked, this, [this] { tapOnTrackView(); });
    connect(useButton, &QPushButton::clicked, this, [this] { tapOnUseButton(); });
    setUp();
}

// Defaulted here, where the generated ui header is included, because unique_ptr needs the complete
// type to delete ui_.
CellMusicListScreen::~CellMusicListScreen() = default;

bool CellMusicListScreen::eventFilter(QObject* watched, QEvent* event) {
    // The style sheet is rewritten at each resize; at the usual height of 30 the radius is 15.
    if (watched == useButton && event->type() == QEvent::Resize) {
        // The corner radius is half the height, whatever the height is now.
        useButton->setStyleSheet(
            QString("QPushButton { background: black; color: white; border: none;"
                    " border-radius: %1px; }")
                .arg(useButton->height() / 2));
    }
    return QWidget::eventFilter(watched, event);
}

double CellMusicListScreen::useButtonAlpha() const {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(useButton->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void CellMusicListScreen::setUp() {
    const double height = MainScreen::height();
    if (height == 667 || height == 736 || height == 812 || height == 896) {
        useButtonRight->setConstant(17);
    } else if (height == 844 || height == 926) {
        useButtonRight->setConstant(16);
    } else {
        for (auto& side : progressSideSizes)
            side->setConstant(22);
    }
    progressView->hide();
    statusTrackView->setAccessibleName(tr("Download"));
    nameLabel->clear();
    albumLabel->clear();
    QPointer<CellMusicListScreen> self(this);
    viewModel->sound().bind(observations_, true, {kNew},
                            [self](const std::shared_ptr<Sound>& sound, ObservableOptions) {
                                if (self)
                                    self->showSound(sound);
                            });
}

void CellMusicListScreen::showSound(const std::shared_ptr<Sound>& sound) {
    nameLabel->setText(sound ? QString::fromStdString(sound->name) : QString());
    setAccessibleName(nameLabel->text());
    if (!sound)
        return;
    albumLabel->setText(QString::fromStdString(sound->duration));
    setAccessibleDescription(albumLabel->text());
    drawState(sound->state.value());
    if (observed_ && observed_ != sound) {
        observed_->state.unbind(observations_);
        observed_->progressValue.unbind(observations_);
    }
    observed_ = sound;
    QPointer<CellMusicListScreen> self(this);
    sound->progressValue.bind(observations_, true, {kInitial, kNew},
                              [self](const double& fraction, ObservableOptions) {
                                  mainQueue().async([self, fraction] {
                                      if (self)
                                          self->progressView->setValue(fraction * 100);
                                  });
                              });
    sound->state.bind(observations_, true, {kNew},
                      [self](const SoundState& state, ObservableOptions) {
                          if (self)
                              self->drawState(state);
                      });
}

void CellMusicListScreen::drawState(SoundState state) {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(useButton->graphicsEffect());
    auto useEnabled = [&](bool enabled) {
        useButton->setEnabled(enabled);
        effect->setOpacity(enabled ? 1.0 : 0.5);
    };
    switch (state) {
        case SoundState::unloaded:
            statusTrackView->setAccessibleName(tr("Download"));
            statusTrack->setImageName(se("icDownloadedMusic", "icDownloadMusicSe"));
            useEnabled(false);
            progressView->hide();
            break;
        case SoundState::downloaded:
            statusTrackView->setAccessibleName(tr("Play preview"));
            statusTrack->setImageName(se("IcPlay", "icPlaySe"));
            useEnabled(true);
            progressView->hide();
            break;
        case SoundState::downloading:
            statusTrackView->setAccessibleName(tr("Downloading"));
            statusTrack->setImageName(QString());
            useEnabled(false);
            progressView->show();
            break;
        case SoundState::playing:
            statusTrackView->setAccessibleName(tr("Pause preview"));
            statusTrack->setImageName(se("icPauseMusicBlack", "icPauseSe"));
            useEnabled(true);
            progressView->hide();
            break;
    }
}

void CellMusicListScreen::tapOnTrackView() {
    auto sound = viewModel->sound().value();
    if (!sound)
        return;
    switch (sound->state.value()) {
        case SoundState::downloading:
            return;
        case SoundState::unloaded: {
            progressView->show();
            std::weak_ptr<CellMusicListScreenViewModel> weakModel = viewModel;
            QPointer<CellMusicListScreen> self(this);
            sound->load([weakModel, self, sound](SoundLoadResult result) {
                mainQueue().async([weakModel, self, sound, result] {
                    if (!result.succeeded()) {
                        consoleLog("music list: " + sound->tag + ": " +
                                   result.error->localizedDescription);
                        if (self && self->cellDelegate)
                            self->cellDelegate->showMessage(
                                tr("“%1” could not be downloaded. Tap it to try again.")
                                    .arg(QString::fromStdString(sound->name))
                                    .toStdString());
                        return;
                    }
                    if (auto model = weakModel.lock(); model && model->sound().value())
                        model->sound().value()->state = SoundState::downloaded;
                });
            });
            return;
        }
        case SoundState::downloaded: {
            QPointer<CellMusicListScreen> self(this);
            viewModel->soundURL([self, sound](std::optional<std::string> url) {
                // A row that was closed meanwhile previews nothing and marks nothing.
                if (!url || !self || !self->cellDelegate)
                    return;
                self->cellDelegate->playPreview(*url);
                for (const auto& s : SoundProvider::shared()->sounds) {
                    if (s->state.value() == SoundState::playing)
                        s->state = SoundState::downloaded;
                }
                sound->state = SoundState::playing;
            });
            return;
        }
        case SoundState::playing:
            if (cellDelegate && cellDelegate->player() && cellDelegate->player()->isPlaying())
                cellDelegate->player()->pause();
            sound->state = SoundState::downloaded;
            return;
    }
}

void CellMusicListScreen::keyPressEvent(QKeyEvent* event) {
    if (!KeyboardFocus::isActivationKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->isAutoRepeat())
        return;
    if (event->key() != Qt::Key_Space && useButton->isEnabled())
        tapOnUseButton();
    else
        tapOnTrackView();
}

void CellMusicListScreen::tapOnUseButton() {
    auto sound = viewModel->sound().value();
    if (!sound)
        return;
    // Ends the playing mark before the delegate sees the track. The button is enabled only for
    // downloaded and playing tracks, so a tap does not mark an unloaded one as ready.
    sound->state = SoundState::downloaded;
    if (cellDelegate)
        cellDelegate->useSound(sound);
}

void CellMusicListScreen::prepareForReuse() {
    // Unbound first, so that clearing the track below does not reach showSound() and setUp() does
    // not add a second observer to the first.
    viewModel->sound().unbind(observations_);
    // The track outlives its place in this row, so the observers on it have to be removed as well.
    if (observed_) {
        observed_->state.unbind(observations_);
        observed_->progressValue.unbind(observations_);
        observed_ = nullptr;
    }
    viewModel->sound() = nullptr;
    // Restores the blank look and binds again, leaving the row ready for its next track.
    setUp();
}

}  // namespace vantro
