#pragma once

#include <QPointer>

#include <memory>
#include <string>

#include "App/AppOptions.h"

namespace vantro {

class LibraryPermissionDialog;
class PhoneWindow;
class RedactorScreen;
class SettingsPageOpener;
class TrackedPhotoLibrary;
class UserDefaults;
class UserFlowCoordinator;

// Starts the application: the settings and the command line decide the screen and the scale,
// the platform pieces are installed, the window is made and the screen flow starts.
class AppDelegate {
  public:
    // The process: parses ARGV, runs the event loop (or the tour) and returns the exit code.
    static int main(int argc, char** argv);

    explicit AppDelegate(AppOptions options);
    ~AppDelegate();

    // After the QApplication exists. True when the window is up.
    bool didFinishLaunching();
    PhoneWindow* window() const;
    UserFlowCoordinator* coordinator() const { return coordinator_.get(); }

    // Before the window closes: a running save is stopped (its export leaves no partial file),
    // and a copy into the library already under way is let finish: false then, and the window
    // closes itself once the copy's end is posted.
    bool windowShouldClose();

  private:
    void installPlatform();
    // Covers the window with "Finishing the save…" while a library copy ends.
    void showFinishingNotice();

    AppOptions options_;
    std::shared_ptr<UserDefaults> defaults_;
    QPointer<PhoneWindow> window_;
    std::unique_ptr<UserFlowCoordinator> coordinator_;
    std::shared_ptr<LibraryPermissionDialog> prompt_;
    std::shared_ptr<SettingsPageOpener> settingsOpener_;
    std::shared_ptr<TrackedPhotoLibrary> library_;
    double scale_ = 1;                // the window's scale in its normal state, kept at closing
    bool closing_ = false;            // a close waits for the library copy to end
    bool stopSaveConfirmed_ = false;  // the user chose to stop the running save and quit
};

}  // namespace vantro
