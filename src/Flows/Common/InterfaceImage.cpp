/*
 * Renders an SVG file into a transparent pixmap at the pixel density of the screen, and returns an
 * empty pixmap when it cannot.
 */
#include "Flows/Common/InterfaceImage.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "Core/Resources.h"

namespace vantro {

QPixmap interfaceImage(const QString& name, QSizeF size, qreal devicePixelRatio, qreal opacity) {
    if (name.contains("..") || size.isEmpty())
        return {};
    const QString path =
        QString::fromStdString(resourcesDirectory()) + "/interface/" + name + ".svg";
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up so that no part of a pixel is lost: 13 points at a ratio of 1.5 make 19.5, so 20
    // pixels.
    QPixmap pixmap(static_cast<int>(std::ceil(size.width() * ratio)),
                   static_cast<int>(std::ceil(size.height() * ratio)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    painter.end();
    // Set after painting, because the painter above works in raw pixels and would scale its
    // coordinates if the ratio were already there.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace vantro
