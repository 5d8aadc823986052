#pragma once

#include <mutex>
#include <string>

#include "Core/PhotoLibrary.h"

namespace vantro {

// The renderer's library: the one output file named on the command line. Writing to it is what
// the user asked for, so add-only access is granted. The movie appears there whole or not at
// all; a file already there is replaced (atomically) only when `overwrite` allows it, so a
// failed write leaves what was there before.
class OutputFileLibrary final : public PhotoLibrary, public SettingsOpener {
  public:
    OutputFileLibrary(std::string outputPath, bool overwrite)
        : outputPath_(std::move(outputPath)), overwrite_(overwrite) {}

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
    // Why the last copy failed (empty when it did not), and whether one reached the output.
    std::string lastError() const;
    bool wroteOutput() const;

  private:
    std::string outputPath_;
    bool overwrite_;
    std::string lastError_;
    bool wrote_ = false;
    mutable std::mutex mutex_;
    std::string lastSource_;
};

}  // namespace vantro
