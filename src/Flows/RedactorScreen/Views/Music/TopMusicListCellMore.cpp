#include "Flows/RedactorScreen/Views/Music/TopMusicListCellMore.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"

namespace vantro {

TopMusicListCellMore::TopMusicListCellMore(double itemWidth, double itemHeight, QWidget* parent)
    : QWidget(parent),
      tileView(new QWidget(this)),
      iconImageView(new MusicImageView(tileView)),
      titleLable(new QLabel(tr("More"), this)),
      titleSize(screenValue<double>({{736, 12}, {896, 12}, {926, 12}}, 10)) {
    resize(static_cast<int>(itemWidth), static_cast<int>(itemHeight));
    int side = static_cast<int>(itemWidth);
    tileView->setGeometry(0, 0, side, side);
    tileView->setAttribute(Qt::WA_TransparentForMouseEvents);
    tileView->installEventFilter(this);
    iconImageView->setImageName("icMore");
    iconImageView->setGeometry((side - 44) / 2, (side - 44) / 2, 44, 44);
    titleLable->setGeometry(0, side, side, static_cast<int>(itemHeight) - side);
    titleLable->setFont(Fonts::gilroySemiBold(titleSize));
    titleLable->setAlignment(Qt::AlignCenter);
    titleLable->setStyleSheet("color: black; background: transparent;");
    titleLable->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    Accessibility::setRole(this, QAccessible::ListItem, titleLable->text());
    setAccessibleDescription(tr("Opens the list of every track"));
    KeyboardFocus::setTakesActivationKeys(this);
    setProperty("focusRingRadius", 6);
}

bool TopMusicListCellMore::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tileView && event->type() == QEvent::Paint) {
        QPainter painter(tileView);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb255(245, 246, 247));
        // Without a pen there is no frame to leave room for, so the box fills the whole tile.
        painter.drawRoundedRect(QRectF(tileView->rect()), 6, 6);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TopMusicListCellMore::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the tile does not count as a tap, nor does another mouse button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void TopMusicListCellMore::keyPressEvent(QKeyEvent* event) {
    if (KeyboardFocus::isActivationKey(event)) {
        if (!event->isAutoRepeat())
            emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vantro
