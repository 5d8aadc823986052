#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ResourceError.h"
#include "Core/ResourceRequestFactory.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundState.h"

namespace vantro {

// Blocking access to catalogue tracks for code without a main queue to wait on (the pack checks,
// benchmarks that fill a cache). The factory must deliver its completions on threads of its own.
class SoundFetcher {
  public:
    struct Listing {
        SoundCatalogueRow row;
        SoundState state = SoundState::unloaded;  // downloaded when the file is on the device
    };
    struct Result {
        std::optional<std::string> path;  // the track's file, when it could be made available
        std::optional<ResourceError> error;
    };
    using ProgressHandler = std::function<void(double fraction)>;

    explicit SoundFetcher(std::shared_ptr<ResourceRequestFactory> requests,
                          double timeoutSeconds = 600);

    // Every catalogue row with whether its file is on the device.
    std::vector<Listing> list();

    // Makes track TAG available, downloading it if needed, and returns its file. Progress is
    // reported on the calling thread.
    Result fetch(const std::string& tag, const ProgressHandler& onProgress = {});

  private:
    std::shared_ptr<ResourceRequestFactory> requests_;
    double timeoutSeconds_;
};

}  // namespace vantro
