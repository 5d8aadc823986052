/*
 * Turns a control's name into SVG artwork rasterised at a requested size. The path is built under
 * the resource folder, the drawing is rendered into a transparent image, and the result is kept in
 * one cache shared by all callers.
 */
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "Core/Resources.h"

namespace vantro {

QString ControlImages::path(const QString& name) {
    return QString::fromStdString(resourcesDirectory()) + "/interface/controls/" + name + ".svg";
}

QPixmap ControlImages::pixmap(const QString& name, QSizeF size) {
    // Two pixels a point keeps the artwork sharp under the window's scale factor.
    const qreal ratio = std::max<qreal>(2.0, qApp ? qApp->devicePixelRatio() : 1.0);
    // Size and ratio are part of the key, so one icon asked for at two sizes is drawn and kept
    // twice.
    const QString key = name + QString("@%1x%2x%3").arg(size.width()).arg(size.height()).arg(ratio);
    static QHash<QString, QPixmap> cache;
    if (auto found = cache.find(key); found != cache.end())
        return found.value();
    QPixmap result;
    const QString file = path(name);
    if (QFile::exists(file) && size.width() > 0 && size.height() > 0) {
        QSvgRenderer renderer(file);
        if (renderer.isValid()) {
            // Real pixels: 24 by 24 points at ratio 2 gives a 48 by 48 image.
            QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            painter.end();
            image.setDevicePixelRatio(ratio);
            result = QPixmap::fromImage(image);
        }
    }
    // Failures are stored as well, so a missing or invalid file is not looked for again at that
    // size.
    cache.insert(key, result);
    return result;
}

}  // namespace vantro
