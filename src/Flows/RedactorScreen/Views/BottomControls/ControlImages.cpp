#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "Core/Resources.h"

namespace vantro {

QString ControlImages::path(const QString& name) {
    return QString::fromStdString(resourcesDirectory()) + "/interface/controls/" + name + ".svg";
}

namespace {

// The SVG document with the words of the <text id="…"> elements TEXTS names replaced.
QByteArray withTexts(QByteArray svg, const ControlImages::Texts& texts) {
    QString document = QString::fromUtf8(svg);
    for (const auto& [id, words] : texts) {
        const QRegularExpression element("(<text\\b[^>]*\\bid=\"" + QRegularExpression::escape(id) +
                                         "\"[^>]*>)[^<]*(</text>)");
        QString escaped = words.toHtmlEscaped();
        escaped.replace('\\', "&#92;");  // a backslash would name a capture
        document.replace(element, "\\1" + escaped + "\\2");
    }
    return document.toUtf8();
}

}  // namespace

QPixmap ControlImages::pixmap(const QString& name, QSizeF size, const Texts& texts) {
    // Two pixels a point keeps the artwork sharp under the window's scale factor.
    const qreal ratio = std::max<qreal>(2.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QString key = name + QString("@%1x%2x%3").arg(size.width()).arg(size.height()).arg(ratio);
    for (const auto& [id, words] : texts)
        key += "|" + id + "=" + words;
    static QHash<QString, QPixmap> cache;
    if (auto found = cache.find(key); found != cache.end())
        return found.value();
    QPixmap result;
    QFile file(path(name));
    if (size.width() > 0 && size.height() > 0 && file.open(QIODevice::ReadOnly)) {
        QSvgRenderer renderer(withTexts(file.readAll(), texts));
        if (renderer.isValid()) {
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
    cache.insert(key, result);
    return result;
}

}  // namespace vantro
