#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "Core/PhotoLibrary.h"

namespace vantro {

class UserDefaults;

// The video library as a folder (by default the user's Videos folder + "/Vantro"). The add-only
// permission is asked once through the prompt and kept in the user defaults; movies are copied
// in under a unique name, atomically, never overwriting a file.
class FolderPhotoLibrary final : public PhotoLibrary,
                                 public std::enable_shared_from_this<FolderPhotoLibrary> {
  public:
    static constexpr const char* kStatusKey = "photoLibraryAddOnlyStatus";
    static constexpr const char* kFolderKey = "photoLibraryFolder";

    FolderPhotoLibrary(std::string folder, std::shared_ptr<UserDefaults> defaults,
                       std::shared_ptr<PhotoLibraryPermissionPrompt> prompt);

    // The folder the settings name (kFolderKey, an array holding one path), else the default.
    static std::string folderFromSettings(const UserDefaults& defaults);
    // XDG_VIDEOS_DIR from the user-dirs file, else ~/Videos; then "/Vantro".
    static std::string defaultFolder();

    const std::string& folder() const { return folder_; }
    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override;
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override;
    // Copies on a worker thread; the completion runs there.
    void addVideo(const std::string& fileURL, AddCompletion completion) override;

    // The copy itself, on the calling thread (what addVideo runs); the final path on success.
    bool addVideoNow(const std::string& fileURL, std::string* path, std::string* error);

  private:
    void storeStatus(PhotoLibraryAuthorizationStatus status);

    std::string folder_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<PhotoLibraryPermissionPrompt> prompt_;
    mutable std::mutex mutex_;  // the defaults are touched from the prompt's thread too
};

}  // namespace vantro
