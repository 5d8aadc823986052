#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Core/BundleResourceRequest.h"
#include "Core/Observable.h"
#include "Core/ResourceRequestFactory.h"
#include "Music/ODRManager.h"
#include "Music/SoundState.h"

namespace vantro {

// What load reports: the request that gives access to the file, or the error.
struct SoundLoadResult {
    std::shared_ptr<BundleResourceRequest> request;
    std::optional<ResourceError> error;

    bool succeeded() const { return !error.has_value(); }
    static SoundLoadResult success(std::shared_ptr<BundleResourceRequest> r) {
        return {std::move(r), std::nullopt};
    }
    static SoundLoadResult failure(ResourceError e) { return {nullptr, std::move(e)}; }
};

// One catalogue track with its download state, shared by every view that shows it. Main thread,
// except where a completion says otherwise.
class Sound : public std::enable_shared_from_this<Sound> {
  public:
    using LoadCompletion = std::function<void(SoundLoadResult)>;

    // Makes the track and checks at once whether its file is already on the device.
    static std::shared_ptr<Sound> create(std::shared_ptr<ResourceRequestFactory> requests,
                                         std::string artist, std::string duration, std::string name,
                                         std::string tag, std::string ext);

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Asks the on-demand resources whether the file is on the device; the answer sets `state`
    // on the main queue.
    void checkAvailability();

    // Makes the file available, downloading it if needed. The request is kept, and every later
    // call reports success with it at once, so a tap during a download starts no second one; a
    // failed download drops it, so that the next call tries again. The completion may run on any
    // thread.
    void load(LoadCompletion completion);

    // The request kept by the last load; null before it and after a failed download.
    std::shared_ptr<BundleResourceRequest> request() const { return request_; }
    // The observation of the kept request's progress; null before the first load.
    std::shared_ptr<ProgressObservation> observer() const { return observer_; }

    const std::shared_ptr<ODRManager> odr;
    const std::string artist;
    const std::string duration;
    const std::string name;
    const std::string tag;
    const std::string ext;
    Observable<SoundState> state{SoundState::unloaded};
    Observable<double> progressValue{0.0};

  private:
    void forgetRequest(const std::shared_ptr<BundleResourceRequest>& failed);

    Sound(std::shared_ptr<ResourceRequestFactory> requests, std::string artist,
          std::string duration, std::string name, std::string tag, std::string ext);

    std::shared_ptr<ResourceRequestFactory> requests_;
    std::shared_ptr<BundleResourceRequest> request_;
    std::shared_ptr<ProgressObservation> observer_;
};

}  // namespace vantro
