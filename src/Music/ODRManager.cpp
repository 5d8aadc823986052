#include "Music/ODRManager.h"

#include "Core/MainQueue.h"

namespace vantro {

std::shared_ptr<ODRManager> ODRManager::shared() {
    static const std::shared_ptr<ODRManager> instance = std::make_shared<ODRManager>();
    return instance;
}

void ODRManager::download(std::shared_ptr<BundleResourceRequest> request, Completion completion) {
    request->beginAccessingResources(
        [completion = std::move(completion)](std::optional<ResourceError> error) {
            mainQueue().async([completion, error] { completion(error); });
        });
    // Access is ended at once: the file stays in the cache, and the transfer goes on.
    request->endAccessingResources();
}

}  // namespace vantro
