/*
 * Paints a named SVG at the widget's current size. Setting a name only records it and asks for a
 * repaint; the file is found and parsed when a paint first needs it, through a cache shared by all
 * these widgets.
 */
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

#include "Core/Console.h"
#include "Core/Resources.h"

namespace vantro {
namespace {

// One parsed drawing per image for the whole process (main thread).
QSvgRenderer* rendererFor(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->get();
    std::shared_ptr<QSvgRenderer> renderer;
    QString path = MusicImageView::imagePath(name);
    if (!path.isEmpty())
        renderer = std::make_shared<QSvgRenderer>(path);
    if (!renderer || !renderer->isValid()) {
        consoleLog("music views: no image named " + name.toStdString());
        renderer.reset();
    }
    // Failures are cached too, as null, so a missing image is logged once and not at every paint.
    // A file that appears later is therefore not picked up until the next start.
    cache.insert(name, renderer);
    // The cache keeps its own shared pointer and drops no entry, so this raw pointer stays valid
    // when the hash grows.
    return renderer.get();
}

}  // namespace

MusicImageView::MusicImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString MusicImageView::imagePath(const QString& name) {
    QString path =
        QString::fromStdString(resourcesDirectory()) + "/interface/music/" + name + ".svg";
    return QFileInfo(path).isFile() ? path : QString();
}

void MusicImageView::setImageName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    update();
}

void MusicImageView::paintEvent(QPaintEvent*) {
    if (name_.isEmpty())
        return;
    if (QSvgRenderer* renderer = rendererFor(name_)) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(rect()));
    }
}

}  // namespace vantro
