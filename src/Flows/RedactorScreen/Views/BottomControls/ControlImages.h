#pragma once

#include <QList>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <utility>

namespace vantro {

// The controls' artwork (speedometer face, buttons, tab and undo icons): SVG files in the
// resource folder's interface/controls, drawn at SIZE points for the screen's pixel ratio and
// kept once drawn. A missing file gives a null pixmap (the control stays usable, only bare).
class ControlImages {
  public:
    // An artwork's words, by the id of their <text> element: the words drawn there instead of
    // the file's (the interface's language), in the file's font, colour and place.
    using Texts = QList<std::pair<QString, QString>>;

    static QPixmap pixmap(const QString& name, QSizeF size, const Texts& texts = {});
    static QString path(const QString& name);
};

}  // namespace vantro
