/*
 * Turns one set of tags into calls on the shared owner: it asks whether they are cached, fetches
 * them while feeding the fraction into progress_, and looks up paths.
 */
#include "Platform/OnDemandResourceRequest.h"

#include "Platform/OnDemandResources.h"

namespace vantro {

OnDemandResourceRequest::OnDemandResourceRequest(std::shared_ptr<OnDemandResources> owner,
                                                 std::set<std::string> tags)
    : owner_(std::move(owner)), tags_(std::move(tags)) {}

void OnDemandResourceRequest::conditionallyBeginAccessingResources(
    std::function<void(bool)> completion) {
    owner_->checkAvailable(
        tags_, [self = shared_from_this(), completion](bool available) { completion(available); });
}

void OnDemandResourceRequest::beginAccessingResources(
    std::function<void(std::optional<ResourceError>)> completion) {
    // shared_from_this() needs the request to be held by a shared_ptr already; both lambdas below
    // keep it, so progress_ stays valid until the last callback is released.
    auto self = shared_from_this();
    owner_->fetch(
        tags_, [self](double fraction) { self->progress_.setFractionCompleted(fraction); },
        [self, completion](std::optional<ResourceError> error) { completion(std::move(error)); });
}

std::optional<std::string> OnDemandResourceRequest::pathForResource(
    const std::string& name, const std::string& extension) const {
    return owner_->pathFor(tags_, name, extension);
}

}  // namespace vantro
