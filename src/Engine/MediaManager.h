#pragma once

#include <functional>
#include <string>

#include "Core/PhotoLibrary.h"

namespace vantro {

// The photo-library bridge: writes exported movies into the library and sends the user to the
// settings when it may not. Main thread; completions come back on other threads.
class MediaManager {
  public:
    // ERROR says why the movie could not be added (empty on success); PATH is where the
    // library's copy is (empty on failure).
    using Completion =
        std::function<void(bool success, const std::string& error, const std::string& path)>;
    using Refused = std::function<void()>;
    virtual ~MediaManager() = default;

    // Without add-only permission the settings open and `completion` is never called; `refused`
    // (when given) is told so the caller can end its save.
    virtual void saveVideo(const std::string& fileURL, Completion completion,
                           Refused refused = {}) = 0;
    virtual void openSettings() = 0;

    // The library's add-only permission, for the save button.
    virtual PhotoLibraryAuthorizationStatus authorizationStatus() const = 0;
    virtual void requestAuthorization(PhotoLibrary::AuthorizationHandler handler) = 0;
};

}  // namespace vantro
