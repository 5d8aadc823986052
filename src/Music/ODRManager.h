#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Core/BundleResourceRequest.h"

namespace vantro {

// Starts full downloads of on-demand resource requests. One instance per process.
class ODRManager {
  public:
    using Completion = std::function<void(std::optional<ResourceError> error)>;

    // The process's instance, made on first use.
    static std::shared_ptr<ODRManager> shared();

    // Downloads every resource of the request; the outcome is reported on the main queue.
    void download(std::shared_ptr<BundleResourceRequest> request, Completion completion);
};

}  // namespace vantro
