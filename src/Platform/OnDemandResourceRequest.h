#pragma once

#include <memory>

#include "Core/BundleResourceRequest.h"

namespace vantro {

class OnDemandResources;

// A request for tags of the music pack. Every pending completion holds the request, so a
// request dropped by its maker still reports.
class OnDemandResourceRequest final : public BundleResourceRequest,
                                      public std::enable_shared_from_this<OnDemandResourceRequest> {
  public:
    OnDemandResourceRequest(std::shared_ptr<OnDemandResources> owner, std::set<std::string> tags);

    const std::set<std::string>& tags() const override { return tags_; }
    void conditionallyBeginAccessingResources(std::function<void(bool)> completion) override;
    void beginAccessingResources(
        std::function<void(std::optional<ResourceError>)> completion) override;
    // The cache keeps every file while the process runs: nothing to release.
    void endAccessingResources() override {}
    ResourceProgress& progress() override { return progress_; }
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& extension) const override;

  private:
    std::shared_ptr<OnDemandResources> owner_;
    std::set<std::string> tags_;
    ResourceProgress progress_;
};

}  // namespace vantro
