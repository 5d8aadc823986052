#pragma once

#include <memory>

class QWidget;

namespace vantro {

class RedactorScreen;
class UserDefaults;

// The one place where screens and the editor's object graph are built.
class ControllersFactory {
  public:
    // The editor with a complete, fresh editing session, built in the order that fixes how the
    // hub's observers run; its views are built when it is presented.
    static RedactorScreen* makeRedactorScreen();
    static RedactorScreen* makeRedactorScreen(std::shared_ptr<UserDefaults> defaults);
    // The music list screen, shown over the editor when the hub's openChooseMusic becomes true;
    // it slides in over the whole editor and deletes itself when it is dismissed.
    static QWidget* makeMusicListScreen();
};

}  // namespace vantro
