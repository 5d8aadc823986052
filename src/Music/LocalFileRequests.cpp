/*
 * Answers resource requests straight from the file system: a request holds a set of paths, and
 * each question is settled by testing whether they are regular files at that moment. No result is
 * cached, so a file deleted between two calls is noticed by the second.
 */
#include "Music/LocalFileRequests.h"

#include <filesystem>

namespace vantro {
namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

class LocalFileRequest final : public BundleResourceRequest {
  public:
    explicit LocalFileRequest(std::set<std::string> tags) : tags_(std::move(tags)) {}

    const std::set<std::string>& tags() const override { return tags_; }

    void conditionallyBeginAccessingResources(std::function<void(bool)> completion) override {
        completion(allPresent());
    }

    void beginAccessingResources(
        std::function<void(std::optional<ResourceError>)> completion) override {
        if (!allPresent()) {
            completion(ResourceError{"the music file is no longer there"});
            return;
        }
        // Set before the completion runs, so the caller already finds the progress at its end.
        progress_.setFractionCompleted(1.0);
        completion(std::nullopt);
    }

    void endAccessingResources() override {}
    ResourceProgress& progress() override { return progress_; }

    // The tag is the path itself; the extension is already part of it.
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string&) const override {
        // A path outside this request's tags is refused even if the file exists.
        if (tags_.count(name) && isFile(name))
            return name;
        return std::nullopt;
    }

  private:
    bool allPresent() const {
        for (const auto& tag : tags_) {
            if (!isFile(tag))
                return false;
        }
        // An empty set counts as absent, so beginning access with no tags reports an error.
        return !tags_.empty();
    }

    std::set<std::string> tags_;
    ResourceProgress progress_;
};

}  // namespace

std::shared_ptr<BundleResourceRequest> LocalFileRequests::makeRequest(std::set<std::string> tags) {
    return std::make_shared<LocalFileRequest>(std::move(tags));
}

}  // namespace vantro
