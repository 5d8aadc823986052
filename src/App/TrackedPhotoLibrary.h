#pragma once

#include <atomic>
#include <memory>

#include "Core/PhotoLibrary.h"

namespace vantro {

// The library as the app uses it: the folder library, counting the copies still running so
// that the window can let them finish before the process ends.
class TrackedPhotoLibrary final : public PhotoLibrary {
  public:
    explicit TrackedPhotoLibrary(std::shared_ptr<PhotoLibrary> library)
        : library_(std::move(library)), running_(std::make_shared<std::atomic<int>>(0)) {}

    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return library_->authorizationStatusForAddOnly();
    }
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        library_->requestAuthorizationForAddOnly(std::move(handler));
    }
    void addVideo(const std::string& fileURL, AddCompletion completion) override {
        running_->fetch_add(1);
        auto running = running_;
        library_->addVideo(fileURL, [running, completion](bool ok, const std::string& error) {
            running->fetch_sub(1);
            if (completion)
                completion(ok, error);
        });
    }
    int copiesRunning() const { return running_->load(); }

  private:
    std::shared_ptr<PhotoLibrary> library_;
    std::shared_ptr<std::atomic<int>> running_;
};

}  // namespace vantro
