#pragma once

#include <memory>
#include <set>
#include <string>

#include "Core/BundleResourceRequest.h"

namespace vantro {

// Makes on-demand resource requests; the platform installs the real one, tests their own.
class ResourceRequestFactory {
  public:
    virtual ~ResourceRequestFactory() = default;
    virtual std::shared_ptr<BundleResourceRequest> makeRequest(std::set<std::string> tags) = 0;
};

}  // namespace vantro
