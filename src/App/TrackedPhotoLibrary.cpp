#include "App/TrackedPhotoLibrary.h"

#include <utility>

#include "Core/MainQueue.h"

namespace vantro {

TrackedPhotoLibrary::TrackedPhotoLibrary(std::shared_ptr<PhotoLibrary> library)
    : library_(std::move(library)), state_(std::make_shared<State>()) {}

PhotoLibraryAuthorizationStatus TrackedPhotoLibrary::authorizationStatusForAddOnly() const {
    return library_->authorizationStatusForAddOnly();
}

void TrackedPhotoLibrary::requestAuthorizationForAddOnly(AuthorizationHandler handler) {
    library_->requestAuthorizationForAddOnly(std::move(handler));
}

void TrackedPhotoLibrary::addVideo(const std::string& fileURL, AddCompletion completion) {
    state_->running.fetch_add(1);
    auto state = state_;
    library_->addVideo(
        fileURL, [state, completion](bool ok, const std::string& error, const std::string& path) {
            if (completion)
                completion(ok, error, path);
            if (state->running.fetch_sub(1) == 1)
                mainQueue().async([state] { copyEnded(state); });
        });
}

void TrackedPhotoLibrary::whenCopiesEnd(std::function<void()> done) {
    if (state_->running.load() == 0) {
        done();
        return;
    }
    state_->waiting.push_back(std::move(done));
}

void TrackedPhotoLibrary::copyEnded(const std::shared_ptr<State>& state) {
    // Another copy may have begun since this one's end was posted: it posts its own.
    if (state->running.load() != 0)
        return;
    auto waiting = std::exchange(state->waiting, {});
    for (auto& done : waiting)
        done();
}

}  // namespace vantro
