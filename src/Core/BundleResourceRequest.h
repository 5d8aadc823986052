#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "Core/ResourceError.h"
#include "Core/ResourceProgress.h"

namespace vantro {

// A request for the on-demand resources of a set of tags. Completions may arrive on any thread,
// at most once per call; a request keeps itself alive until its pending completions have run.
// Ending access never cancels a transfer that is already running.
class BundleResourceRequest {
  public:
    virtual ~BundleResourceRequest() = default;

    virtual const std::set<std::string>& tags() const = 0;

    // Tells whether every tagged resource is already on the device, without downloading.
    virtual void conditionallyBeginAccessingResources(
        std::function<void(bool resourcesAvailable)> completion) = 0;

    // Makes every tagged resource available, downloading what is missing; reports the error, or
    // none on success.
    virtual void beginAccessingResources(
        std::function<void(std::optional<ResourceError> error)> completion) = 0;

    virtual void endAccessingResources() = 0;

    // Download progress of beginAccessingResources: 1.0 exactly when every resource is in place.
    virtual ResourceProgress& progress() = 0;

    // The file of resource NAME.EXTENSION among this request's tags, when it is on the device and
    // whole; looked up afresh on every call.
    virtual std::optional<std::string> pathForResource(const std::string& name,
                                                       const std::string& extension) const = 0;
};

}  // namespace vantro
