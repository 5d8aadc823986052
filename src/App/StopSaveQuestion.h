#pragma once

#include <functional>

class QWidget;

namespace vantro {

// Asked when the window is closed while a movie is being saved: keep saving (Enter, Esc) or stop
// the save and quit. The edit itself is in its draft either way.
class StopSaveQuestion {
  public:
    // Over WINDOW's screen, unless it is already asked there; STOP runs on "Stop and quit".
    static void ask(QWidget* window, std::function<void()> stop);
    static bool isAsked(QWidget* window);
};

}  // namespace vantro
