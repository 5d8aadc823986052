#include "Flows/Common/OpacityEffect.h"

#include <QPainter>

namespace vantro {

void OpacityEffect::draw(QPainter* painter) {
    if (opacity() <= 0)
        return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->drawPixmap(offset, picture);
    painter->restore();
}

}  // namespace vantro
