#pragma once

#include "Core/ResourceRequestFactory.h"

namespace vantro {

// Requests for audio files the user chose from disk: the tag is the file's path, the file is "on
// the device" while it exists, and nothing is ever downloaded. Completions run at once, on the
// calling thread.
class LocalFileRequests final : public ResourceRequestFactory {
  public:
    std::shared_ptr<BundleResourceRequest> makeRequest(std::set<std::string> tags) override;
};

}  // namespace vantro
