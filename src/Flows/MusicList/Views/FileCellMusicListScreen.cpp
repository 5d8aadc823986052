#include "Flows/MusicList/Views/FileCellMusicListScreen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"

namespace vantro {

FileCellMusicListScreen::FileCellMusicListScreen(QWidget* parent)
    : QWidget(parent),
      icon(new MusicImageView),
      nameLabel(new QLabel(tr("From a file…"))),
      kindsLabel(new QLabel(tr("mp3, m4a, wav, flac or ogg"))) {
    setFixedHeight(CellMusicListScreen::kRowHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardFocus::setTakesActivationKeys(this);
    setProperty("focusRingRadius", 4);
    Accessibility::setRole(this, QAccessible::ListItem, nameLabel->text());
    setAccessibleDescription(kindsLabel->text());
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("vantro--FileCellMusicListScreen { background: white; }");
    icon->setImageName("icMusicFile");
    nameLabel->setFont(Fonts::gilroySemiBold(15));
    nameLabel->setStyleSheet("color: black;");
    kindsLabel->setFont(Fonts::gilroyMedium(12));
    kindsLabel->setStyleSheet("color: rgb(140, 140, 150);");
    auto* layout = new AnchorLayout(this);
    layout->addWidget(icon, Anchors().withLeft(16).withCenterY().withWidth(44).withHeight(44));
    layout->addWidget(nameLabel, Anchors().withLeft(72).withTop(12).withRight(16).withHeight(22));
    layout->addWidget(kindsLabel, Anchors().withLeft(72).withTop(34).withRight(16).withHeight(18));
}

void FileCellMusicListScreen::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void FileCellMusicListScreen::keyPressEvent(QKeyEvent* event) {
    if (KeyboardFocus::isActivationKey(event)) {
        if (!event->isAutoRepeat())
            emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantro
