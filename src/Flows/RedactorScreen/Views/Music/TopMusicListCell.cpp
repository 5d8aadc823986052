#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "Core/MainQueue.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"
#include "Music/Sound.h"

namespace vantro {
namespace {

constexpr int kIconSide = 44;
constexpr int kRingSide = 36;
constexpr double kRingHideDelaySeconds = 0.2;

QString downloadImage() {
    return screenValue<QString>({{568, "icDownloadMusicSe"}}, "icDownloadedMusic");
}

}  // namespace

TopMusicListCell::TopMusicListCell(double itemWidth, double itemHeight, QWidget* parent)
    : QWidget(parent),
      titleSize(screenValue<double>({{926, 12}, {736, 12}, {896, 12}}, 10)),
      tileView(new QWidget(this)),
      iconImageView(new MusicImageView(tileView)),
      titleLabel(new QLabel(this)),
      progress(new CircularProgressView(tileView)) {
    resize(static_cast<int>(itemWidth), static_cast<int>(itemHeight));
    int side = static_cast<int>(itemWidth);
    tileView->setGeometry(0, 0, side, side);
    tileView->setAttribute(Qt::WA_TransparentForMouseEvents);
    tileView->installEventFilter(this);
    iconImageView->setGeometry((side - kIconSide) / 2, (side - kIconSide) / 2, kIconSide,
                               kIconSide);
    progress->setGeometry((side - kRingSide) / 2, (side - kRingSide) / 2, kRingSide, kRingSide);
    progress->hide();
    progress->setMaximum(100);
    progress->setValue(0);
    progress->setLineWidth(1);
    progress->setStrokeColor(Qt::black);
    progress->setTextColor(Qt::black);
    progress->setRingBackground(rgb255(245, 246, 247));
    titleLabel->setGeometry(0, side, side, static_cast<int>(itemHeight) - side);
    titleLabel->setFont(Fonts::gilroySemiBold(titleSize));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet("color: black; background: transparent;");
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    Accessibility::setRole(this, QAccessible::ListItem);
    KeyboardFocus::setTakesActivationKeys(this);
    setProperty("focusRingRadius", 6);
    configure();
}

// Paints the tile in place of its own paint handling; returning true keeps the event from going
// further.
bool TopMusicListCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tileView && event->type() == QEvent::Paint) {
        QPainter painter(tileView);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and centred on the outline, so the box is inset by 1 to keep the frame
        // from being cut off. On a tile 50 wide the outline runs from 1 to 49 and the ink from 0
        // to 50.
        QRectF box = QRectF(tileView->rect()).adjusted(1, 1, -1, -1);
        painter.setBrush(rgb255(245, 246, 247));
        if (borderDrawn_ && borderBlack_)
            painter.setPen(QPen(Qt::black, 2));
        else
            painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, 6, 6);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TopMusicListCell::setBorder(bool black) {
    borderDrawn_ = true;
    borderBlack_ = black;
    tileView->update();
}

void TopMusicListCell::configure() {
    QString title = sound ? QString::fromStdString(sound->name) : QString();
    titleLabel->setText(
        titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, titleLabel->width()));
    titleLabel->setToolTip(title);
    setAccessibleName(title);
    SoundState state = sound ? sound->state.value() : SoundState::unloaded;
    describe(state);
    if (sound && (state == SoundState::playing || state == SoundState::downloaded))
        setActiveLook(state == SoundState::playing);
    else
        iconImageView->setImageName(downloadImage());
    if (!sound)
        return;
    QPointer<TopMusicListCell> self(this);
    sound->state.bind(observations_, true, {kNew}, [self](const SoundState& s, ObservableOptions) {
        mainQueue().async([self, s] {
            if (self)
                self->renderState(s);
        });
    });
    sound->progressValue.bind(observations_, true, {kNew},
                              [self](const double& fraction, ObservableOptions) {
                                  if (self)
                                      self->progress->setValue(fraction * 100);
                              });
}

void TopMusicListCell::renderState(SoundState state) {
    describe(state);
    auto hideRingLater = [this] {
        QPointer<TopMusicListCell> self(this);
        mainQueue().asyncAfter(kRingHideDelaySeconds, [self] {
            // A ring shown again for a new download in the meantime stays.
            if (self && !(self->sound && self->sound->state.value() == SoundState::downloading))
                self->progress->hide();
        });
    };
    switch (state) {
        case SoundState::unloaded:
            iconImageView->show();
            iconImageView->setImageName(downloadImage());
            hideRingLater();
            break;
        case SoundState::downloaded:
            iconImageView->show();
            hideRingLater();
            setActiveLook(false);
            break;
        case SoundState::downloading:
            iconImageView->hide();
            progress->show();
            setActiveLook(false);
            break;
        case SoundState::playing:
            iconImageView->show();
            hideRingLater();
            setActiveLook(true);
            break;
    }
}

void TopMusicListCell::describe(SoundState state) {
    switch (state) {
        case SoundState::unloaded:
            setAccessibleDescription(tr("Not downloaded: press to download and use it"));
            break;
        case SoundState::downloading:
            setAccessibleDescription(tr("Downloading"));
            break;
        case SoundState::downloaded:
            setAccessibleDescription(tr("Press to use it under the video"));
            break;
        case SoundState::playing:
            setAccessibleDescription(tr("Under the video: press to take it off"));
            break;
    }
}

// Changes the icon and the frame together, so the black frame goes with the stop image and its
// absence with the play image.
void TopMusicListCell::setActiveLook(bool active) {
    if (active)
        iconImageView->setImageName(
            screenValue<QString>({{568, "icDeleteMusicSe"}}, "icStopMusic"));
    else
        iconImageView->setImageName(screenValue<QString>({{568, "icPlaySe"}}, "IcPlay"));
    setBorder(active);
}

void TopMusicListCell::prepareForReuse() {
    if (sound) {
        // Both observers must go while sound still points to the old track; after the reset below
        // it could no longer be reached from here.
        sound->state.unbind(observations_);
        sound->progressValue.unbind(observations_);
    }
    sound = nullptr;
    // Called with sound already null, so it clears the title and icon without binding again. It
    // does not touch the frame in that case, which is why the frame is reset separately below.
    configure();
    borderBlack_ = false;
    tileView->update();
}

void TopMusicListCell::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position is checked: dragging off the tile cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void TopMusicListCell::keyPressEvent(QKeyEvent* event) {
    if (KeyboardFocus::isActivationKey(event)) {
        if (!event->isAutoRepeat())
            emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantro
