/*
 * Draws the middle part of an image so that it covers the whole widget, and nothing while the
 * image is null.
 */
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineThumbnail.h"

#include <QPainter>

namespace vantro {

TimeLineThumbnail::TimeLineThumbnail(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimeLineThumbnail::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void TimeLineThumbnail::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF box = size();
    const QSizeF source = image_.size();
    // The larger ratio makes the image cover both sides. A 160 x 80 image in a 40 x 40 box gives
    // 0.5, so the 80 x 80 part starting at x 40 is drawn.
    const double scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2,
                      shown.width(), shown.height());
    painter.drawImage(QRectF(QPointF(0, 0), box), image_, from);
}

}  // namespace vantro
