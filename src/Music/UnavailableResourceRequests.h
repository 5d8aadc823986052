#pragma once

#include "Core/ResourceRequestFactory.h"

namespace vantro {

// Requests when no on-demand resources were installed: nothing is on the device and every
// download fails with a clear error, so the catalogue still works and nobody waits forever.
class UnavailableResourceRequests final : public ResourceRequestFactory {
  public:
    std::shared_ptr<BundleResourceRequest> makeRequest(std::set<std::string> tags) override;
};

}  // namespace vantro
