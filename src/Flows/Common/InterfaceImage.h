#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

namespace vantro {

// An interface image drawn from the application's SVG artwork (resources/interface/<NAME>.svg,
// NAME like "editor/navSave") at SIZE points for a screen of DEVICEPIXELRATIO, with OPACITY
// applied. Empty when the file is missing or not an SVG picture.
QPixmap interfaceImage(const QString& name, QSizeF size, qreal devicePixelRatio = 1.0,
                       qreal opacity = 1.0);

}  // namespace vantro
