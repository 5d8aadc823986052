#include "Flows/RedactorScreen/Views/BottomControls/UndoButton.h"

#include <QPainter>

#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"

namespace vantro {

UndoButton::UndoButton(QWidget* parent, Direction direction)
    : QAbstractButton(parent),
      direction_(direction),
      imageSide_(screenValue<double>({{568, 40}}, 46)),
      activeImage_(ControlImages::pixmap("icBackActive", {imageSide_, imageSide_})),
      inactiveImage_(ControlImages::pixmap("icBackInactive", {imageSide_, imageSide_})) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(direction_ == Direction::undo ? tr("Undo the last stroke (Ctrl+Z)")
                                             : tr("Redo the stroke undone (Ctrl+Shift+Z)"));
    setAccessibleName(direction_ == Direction::undo ? tr("Undo") : tr("Redo"));
    setProperty("focusRingShape", "circle");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Stays 46 even where the image is 40, which leaves a 3-point margin around it at this size.
QSize UndoButton::sizeHint() const {
    return {46, 46};
}

void UndoButton::refresh(bool enabled) {
    showsActive_ = enabled;
    setEnabled(enabled);
    update();
}

void UndoButton::paintEvent(QPaintEvent*) {
    const QPixmap& image = showsActive_ ? activeImage_ : inactiveImage_;
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (direction_ == Direction::redo) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    const QRectF box((width() - imageSide_) / 2, (height() - imageSide_) / 2, imageSide_,
                     imageSide_);
    painter.drawPixmap(box, image, QRectF(image.rect()));
}

}  // namespace vantro
