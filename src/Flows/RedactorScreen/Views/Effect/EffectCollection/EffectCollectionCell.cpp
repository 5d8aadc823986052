#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "Flows/Common/Fonts.h"

#include <algorithm>

namespace vantro {

namespace {
constexpr double kTitleSize = 10;
constexpr double kSmallestTitleSize = 7.5;
}  // namespace

EffectCollectionCell::EffectCollectionCell(double itemWidth, double titleWidth, QWidget* parent)
    : QWidget(parent),
      imageSide_(itemWidth),
      titleWidth_(std::max(itemWidth, titleWidth)),
      label_(new QLabel(parent ? parent : this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setFont(Fonts::gilroySemiBold(kTitleSize));
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

EffectCollectionCell::~EffectCollectionCell() {
    // The title goes with its tile.
    if (label_ && label_->parentWidget() != this)
        delete label_.data();
}

void EffectCollectionCell::setTitle(const QString& title) {
    // The title's size steps down until it fits its width.
    double size = kTitleSize;
    QFont font = Fonts::gilroySemiBold(size);
    while (size > kSmallestTitleSize &&
           QFontMetricsF(font).horizontalAdvance(title) > titleWidth_ - 1) {
        size -= 0.5;
        font = Fonts::gilroySemiBold(size);
    }
    label_->setFont(font);
    label_->setText(title);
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

void EffectCollectionCell::moveEvent(QMoveEvent*) {
    placeTitle();
}

void EffectCollectionCell::resizeEvent(QResizeEvent*) {
    placeTitle();
}

void EffectCollectionCell::placeTitle() {
    const int top = static_cast<int>(imageSide_) + 1;
    const int wide = static_cast<int>(titleWidth_);
    const QPoint at = label_->parentWidget() == this ? QPoint() : pos();
    label_->setGeometry(at.x() + (width() - wide) / 2, at.y() + top, wide,
                        std::max(0, height() - top));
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
