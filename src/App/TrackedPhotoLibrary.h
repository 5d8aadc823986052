#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "Core/PhotoLibrary.h"

namespace vantro {

// The library as the app uses it: the folder library, counting the copies still running so
// that the window can let them finish before the process ends, without waiting on them.
class TrackedPhotoLibrary final : public PhotoLibrary {
  public:
    explicit TrackedPhotoLibrary(std::shared_ptr<PhotoLibrary> library);

    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override;
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override;
    void addVideo(const std::string& fileURL, AddCompletion completion) override;

    int copiesRunning() const { return state_->running.load(); }
    // Main thread: DONE runs on the main thread once no copy is running (at once when none is).
    void whenCopiesEnd(std::function<void()> done);

  private:
    struct State {
        std::atomic<int> running{0};
        std::vector<std::function<void()>> waiting;  // main thread only
    };
    static void copyEnded(const std::shared_ptr<State>& state);

    std::shared_ptr<PhotoLibrary> library_;
    std::shared_ptr<State> state_;
};

}  // namespace vantro
