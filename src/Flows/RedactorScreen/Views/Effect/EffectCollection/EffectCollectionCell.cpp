/*
 * Paints one tile: a picture cropped into a rounded square, with a text label below it. The
 * square's height is fixed at construction, so a taller or shorter tile changes only the room left
 * for the label. Changing the picture just stores it and asks for a repaint.
 */
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionCell.h"

#include <QPainter>
#include <QPainterPath>

#include "Flows/Common/Fonts.h"

namespace vantro {

EffectCollectionCell::EffectCollectionCell(double itemWidth, QWidget* parent)
    : QWidget(parent), imageSide_(itemWidth), label_(new QLabel(this)) {
    // Presses fall through to the widget underneath, so the tile takes no part in press handling.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setFont(Fonts::gilroySemiBold(10));
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void EffectCollectionCell::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void EffectCollectionCell::prepareForReuse() {
    image_ = QImage();
    label_->setText("");
    update();
}

void EffectCollectionCell::resizeEvent(QResizeEvent*) {
    const int top = static_cast<int>(imageSide_) + 1;
    // The label is 6 wider than the tile on both sides, which keeps its text centred; max stops
    // its height from going negative in a short tile.
    label_->setGeometry(-6, top, width() + 12, std::max(0, height() - top));
}

void EffectCollectionCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, width(), imageSide_);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 8, 8);
    painter.setClipPath(rounded);
    if (image_.isNull()) {
        painter.fillRect(box, QColor(242, 242, 246));
        return;
    }
    const QSizeF source = image_.size();
    // The larger ratio makes the picture cover the box, and the surplus is cut equally from both
    // sides. A 200 by 100 picture in a 66 by 66 box gives 0.66, so the middle 100 by 100 is shown,
    // from x = 50.
    const double scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    painter.drawImage(
        box, image_,
        QRectF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2,
               shown.width(), shown.height()));
}

}  // namespace vantro
