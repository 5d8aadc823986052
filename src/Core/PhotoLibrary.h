#pragma once

#include <functional>
#include <string>

namespace vantro {

// Add-only authorisation of the video library.
enum class PhotoLibraryAuthorizationStatus {
    notDetermined,
    restricted,
    denied,
    authorized,
    limited
};

// The user's video library, add-only: the status, the one-time permission request and adding a
// movie. Completions may arrive on any thread; receivers move to the main queue themselves.
class PhotoLibrary {
  public:
    using AuthorizationHandler = std::function<void(PhotoLibraryAuthorizationStatus)>;
    // PATH is where the library's copy is (empty when it failed).
    using AddCompletion =
        std::function<void(bool success, const std::string& error, const std::string& path)>;
    virtual ~PhotoLibrary() = default;

    virtual PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const = 0;
    // Asks the user once when the status is not determined; otherwise answers with the status.
    virtual void requestAuthorizationForAddOnly(AuthorizationHandler handler) = 0;
    // Adds a copy of the movie at `fileURL`; the file itself is left where it is.
    virtual void addVideo(const std::string& fileURL, AddCompletion completion) = 0;
};

// Asks the user, once, whether the application may add videos to the library (the app shows a
// dialog; the headless renderer answers from its command line). The answer may come on any thread.
class PhotoLibraryPermissionPrompt {
  public:
    virtual ~PhotoLibraryPermissionPrompt() = default;
    virtual void askAddOnlyAccess(std::function<void(bool granted)> answer) = 0;
};

// Opens the application's page in the system settings (where library access is granted).
class SettingsOpener {
  public:
    virtual ~SettingsOpener() = default;
    virtual void openSettings() = 0;
};

// The system's rating prompt, under its own policy of how often it shows.
class AppStoreReview {
  public:
    virtual ~AppStoreReview() = default;
    virtual void requestReview() = 0;
};

}  // namespace vantro
