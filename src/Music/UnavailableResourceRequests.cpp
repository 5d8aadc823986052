/*
 * Hands out requests that fail immediately: the availability check answers false and a download
 * answers with an error. Completions run on the calling thread before the begin call returns, so a
 * caller must be ready for its handler to run inside that call.
 */
#include "Music/UnavailableResourceRequests.h"

namespace vantro {
namespace {

class UnavailableRequest final : public BundleResourceRequest {
  public:
    explicit UnavailableRequest(std::set<std::string> tags) : tags_(std::move(tags)) {}
    const std::set<std::string>& tags() const override { return tags_; }
    void conditionallyBeginAccessingResources(std::function<void(bool)> completion) override {
        // Called without a check, so an empty completion would throw std::bad_function_call.
        completion(false);
    }
    void beginAccessingResources(
        std::function<void(std::optional<ResourceError>)> completion) override {
        completion(ResourceError{"on-demand resources are not configured"});
    }
    void endAccessingResources() override {}
    ResourceProgress& progress() override { return progress_; }
    std::optional<std::string> pathForResource(const std::string&,
                                               const std::string&) const override {
        return std::nullopt;
    }

  private:
    std::set<std::string> tags_;
    // Exists because progress() must return a reference; nothing here advances it.
    ResourceProgress progress_;
};

}  // namespace

std::shared_ptr<BundleResourceRequest> UnavailableResourceRequests::makeRequest(
    std::set<std::string> tags) {
    return std::make_shared<UnavailableRequest>(std::move(tags));
}

}  // namespace vantro
