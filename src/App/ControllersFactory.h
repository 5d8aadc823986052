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
    // The music list screen, shown over the editor when the hub's openChooseMusic becomes true.
    // This build has no music list screen yet: nothing is returned and nothing is presented.
    static QWidget* makeMusicListScreen();
};

}  // namespace vantro
