#include "Engine/MediaManagerImpl.h"

#include "Engine/ExportFolder.h"

#include "Core/ConfiguredShared.h"
#include "Core/Console.h"

namespace vantro {
namespace {

// Stands in until the platform is configured: nothing may be written, nothing opens.
class UnavailableLibrary final : public PhotoLibrary, public SettingsOpener {
  public:
    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return PhotoLibraryAuthorizationStatus::restricted;
    }
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        if (handler)
            handler(PhotoLibraryAuthorizationStatus::restricted);
    }
    void addVideo(const std::string&, AddCompletion completion) override {
        if (completion)
            completion(false, "No video library is configured", {});
    }
    void openSettings() override { consoleLog("No settings page to open"); }
};

using SharedManager = ConfiguredShared<MediaManagerImpl, std::shared_ptr<PhotoLibrary>,
                                       std::shared_ptr<SettingsOpener>>;

// Sessions built after a new configuration get the configured platform.
SharedManager& sharedManager() {
    // Created on first use, which avoids depending on the initialisation order of other globals.
    static SharedManager manager(SharedManager::LateConfiguration::replacesInstance,
                                 [](const std::shared_ptr<PhotoLibrary>& library,
                                    const std::shared_ptr<SettingsOpener>& opener) {
                                     return std::make_shared<MediaManagerImpl>(library, opener);
                                 });
    return manager;
}

}  // namespace

MediaManagerImpl::MediaManagerImpl(std::shared_ptr<PhotoLibrary> library,
                                   std::shared_ptr<SettingsOpener> opener)
    : library_(std::move(library)), opener_(std::move(opener)) {
    // One object implements both interfaces but replaces each part separately: with a real library
    // and no opener, videos can still be saved and only the settings request ends in a log line.
    auto fallback = std::make_shared<UnavailableLibrary>();
    if (!library_)
        library_ = fallback;
    if (!opener_)
        opener_ = fallback;
}

std::shared_ptr<MediaManagerImpl> MediaManagerImpl::shared() {
    return sharedManager().shared();
}

void MediaManagerImpl::configureShared(std::shared_ptr<PhotoLibrary> library,
                                       std::shared_ptr<SettingsOpener> opener) {
    sharedManager().configure(std::move(library), std::move(opener));
}

void MediaManagerImpl::saveVideo(const std::string& fileURL, Completion completion,
                                 Refused refused) {
    if (library_->authorizationStatusForAddOnly() != PhotoLibraryAuthorizationStatus::authorized) {
        ExportFolder::removeExport(fileURL);  // saving again exports again
        openSettings();
        if (refused)
            refused();
        return;
    }
    library_->addVideo(fileURL, [completion, fileURL](bool success, const std::string& error,
                                                      const std::string& path) {
        if (!error.empty())
            consoleLog(error);
        // The library has its own copy now, or will not get one: the export is nobody's.
        ExportFolder::removeExport(fileURL);
        if (completion)
            completion(success, error, path);
    });
}

void MediaManagerImpl::openSettings() {
    opener_->openSettings();
}

PhotoLibraryAuthorizationStatus MediaManagerImpl::authorizationStatus() const {
    return library_->authorizationStatusForAddOnly();
}

void MediaManagerImpl::requestAuthorization(PhotoLibrary::AuthorizationHandler handler) {
    library_->requestAuthorizationForAddOnly(std::move(handler));
}

}  // namespace vantro
