#pragma once

#include <mutex>
#include <string>

#include "Core/PhotoLibrary.h"

namespace vantro {

// The renderer's library: the one output file named on the command line. Writing to it is what
// the user asked for, so add-only access is granted; a movie replaces the file atomically, so a
// failed write leaves what was there before.
class OutputFileLibrary final : public PhotoLibrary, public SettingsOpener {
  public:
    explicit OutputFileLibrary(std::string outputPath) : outputPath_(std::move(outputPath)) {}

    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return PhotoLibraryAuthorizationStatus::authorized;
    }
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        if (handler)
            handler(PhotoLibraryAuthorizationStatus::authorized);
    }
    // Copies on the calling thread; the completion runs there.
    void addVideo(const std::string& fileURL, AddCompletion completion) override;
    void openSettings() override;
    // The movie last handed in (the session's temporary export).
    std::string lastSource() const;

  private:
    std::string outputPath_;
    mutable std::mutex mutex_;
    std::string lastSource_;
};

}  // namespace vantro
