#pragma once

#include <QPointer>

#include <filesystem>
#include <memory>
#include <set>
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

    // Before the window closes: a running save is stopped, its temporary movie removed, and a
    // copy into the library already under way is let finish.
    bool windowShouldClose();

  private:
    void installPlatform();
    void watchSaving(RedactorScreen* editor);

    AppOptions options_;
    std::shared_ptr<UserDefaults> defaults_;
    QPointer<PhoneWindow> window_;
    std::unique_ptr<UserFlowCoordinator> coordinator_;
    std::shared_ptr<LibraryPermissionDialog> prompt_;
    std::shared_ptr<SettingsPageOpener> settingsOpener_;
    std::shared_ptr<TrackedPhotoLibrary> library_;
    std::set<std::filesystem::path> exportsBeforeSave_;
    double scale_ = 1;  // the window's scale in its normal state, kept at closing
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// The device's sound for new players; without a device the clock keeps time alone (said once).
void installDeviceSound();

}  // namespace vantro
