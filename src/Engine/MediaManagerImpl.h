#pragma once

#include <memory>

#include "Engine/MediaManager.h"

namespace vantro {

class MediaManagerImpl final : public MediaManager {
  public:
    MediaManagerImpl(std::shared_ptr<PhotoLibrary> library, std::shared_ptr<SettingsOpener> opener);

    // The one bridge of the process, created on first use with the platform set by
    // configureShared (a library that refuses every write until then).
    static std::shared_ptr<MediaManagerImpl> shared();
    // Called once at start-up, before the first session is built.
    static void configureShared(std::shared_ptr<PhotoLibrary> library,
                                std::shared_ptr<SettingsOpener> opener);

    void saveVideo(const std::string& fileURL, Completion completion,
                   Refused refused = {}) override;
    void openSettings() override;
    PhotoLibraryAuthorizationStatus authorizationStatus() const override;
    void requestAuthorization(PhotoLibrary::AuthorizationHandler handler) override;

  private:
    std::shared_ptr<PhotoLibrary> library_;
    std::shared_ptr<SettingsOpener> opener_;
};

}  // namespace vantro
