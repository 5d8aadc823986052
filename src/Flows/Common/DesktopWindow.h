#pragma once

class QWidget;

namespace vantro {

// The desktop window WIDGET is drawn in: its own window, or, for a screen drawn scaled inside
// another window (a graphics proxy), that window. Dialogs belong to it, so they are real windows
// over it and block it while they are up.
QWidget* desktopWindow(QWidget* widget);

}  // namespace vantro
