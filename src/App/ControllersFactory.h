#pragma once

#include <memory>
#include <string>

class QWidget;

namespace vantro {

class PaggingViewController;
class RedactorScreen;
class UserDefaults;

// The one place where screens and the editor's object graph are built.
class ControllersFactory {
  public:
    // Editors made from now on keep the draft of their session in FOLDER (the program sets it;
    // tests and the tour keep none).
    static void keepDrafts(std::string folder);
    // Writes what is pending of the drafts and waits for it (the end of the program).
    static void finishDrafts();
    // The editor with a complete, fresh editing session, built in the order that fixes how the
    // hub's observers run; its views are built when it is presented.
    static RedactorScreen* makeRedactorScreen();
    static RedactorScreen* makeRedactorScreen(std::shared_ptr<UserDefaults> defaults);
    // The music list screen, shown over the editor when the hub's openChooseMusic becomes true;
    // it slides in over the whole editor and deletes itself when it is dismissed.
    static QWidget* makeMusicListScreen();
    // The onboarding pager over a new model; its "Terms" link presents the terms page over it.
    // The flag it writes on leaving the last page goes to DEFAULTS (the standard ones without).
    static PaggingViewController* makeOnboarding();
    static PaggingViewController* makeOnboarding(std::shared_ptr<UserDefaults> defaults);
};

}  // namespace vantro
