#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

namespace vantro {

// The controls' artwork (speedometer face, buttons, tab and undo icons): SVG files in the
// resource folder's interface/controls, drawn at SIZE points for the screen's pixel ratio and
// kept once drawn. A missing file gives a null pixmap (the control stays usable, only bare).
class ControlImages {
  public:
    static QPixmap pixmap(const QString& name, QSizeF size);
    static QString path(const QString& name);
};

}  // namespace vantro
