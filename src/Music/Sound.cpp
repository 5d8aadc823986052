/*
 * Tracks whether one song's file is present and fetches it on demand, publishing state and
 * progress for observers. Answers from the resource request may arrive on other threads, so they
 * hop to the main queue before touching the observables. Callbacks hold the track weakly, so a
 * pending one does not keep it alive. The request kept by load doubles as the mark that loading
 * has begun, and only a failed download clears it.
 */
#include "Music/Sound.h"

#include "Core/MainQueue.h"

namespace vantro {

// The constructor is private, which rules out make_shared. The check runs after construction
// because weak_from_this gives an empty pointer until a shared_ptr owns the object.
std::shared_ptr<Sound> Sound::create(std::shared_ptr<ResourceRequestFactory> requests,
                                     std::string artist, std::string duration, std::string name,
                                     std::string tag, std::string ext) {
    std::shared_ptr<Sound> sound(new Sound(std::move(requests), std::move(artist),
                                           std::move(duration), std::move(name), std::move(tag),
                                           std::move(ext)));
    sound->checkAvailability();
    return sound;
}

Sound::Sound(std::shared_ptr<ResourceRequestFactory> requests, std::string artist,
             std::string duration, std::string name, std::string tag, std::string ext)
    : odr(ODRManager::shared()),
      artist(std::move(artist)),
      duration(std::move(duration)),
      name(std::move(name)),
      tag(std::move(tag)),
      ext(std::move(ext)),
      requests_(std::move(requests)) {}

void Sound::checkAvailability() {
    // A throw-away request: only its answer matters.
    auto probe = requests_->makeRequest({tag});
    std::weak_ptr<Sound> weak = weak_from_this();
    probe->conditionallyBeginAccessingResources([weak](bool available) {
        mainQueue().async([weak, available] {
            if (auto self = weak.lock())
                self->state = available ? SoundState::downloaded : SoundState::unloaded;
        });
    });
    probe->endAccessingResources();
}

void Sound::load(LoadCompletion completion) {
    // Success here means that a request exists, not that its file has arrived: a second call
    // during a download also lands here, and completes on the caller's thread.
    if (request_) {
        completion(SoundLoadResult::success(request_));
        return;
    }
    request_ = requests_->makeRequest({tag});
    // A retry after a failed download starts its ring from the beginning.
    if (progressValue.value() != 0.0)
        progressValue = 0.0;
    std::weak_ptr<Sound> weak = weak_from_this();

    observer_ = request_->progress().observeFractionCompleted(
        [weak](ProgressObservation& observation, double fraction) {
            // 1.0 is the last value of interest, so the observation ends itself there; that value
            // is still forwarded below.
            if (fraction == 1.0)
                observation.invalidate();
            mainQueue().async([weak, fraction] {
                if (auto self = weak.lock())
                    self->progressValue = fraction;
            });
        });

    // A separate share, since forgetRequest may clear request_ while the callbacks still need this
    // request to report or compare.
    auto request = request_;
    request->conditionallyBeginAccessingResources(
        [weak, request, completion = std::move(completion)](bool available) {
            if (available) {
                completion(SoundLoadResult::success(request));
                return;
            }
            // Posted before the download starts. Its outcome comes through the same queue, so with
            // tasks run in order "downloading" can't overwrite the final state.
            mainQueue().async([weak] {
                if (auto self = weak.lock())
                    self->state = SoundState::downloading;
            });
            auto self = weak.lock();
            if (!self)
                return;
            self->odr->download(request,
                                [weak, request, completion](std::optional<ResourceError> error) {
                                    // ODRManager delivers this on the main queue, so state is set
                                    // directly. The completion runs even if the track is gone by
                                    // now.
                                    auto sound = weak.lock();
                                    if (error) {
                                        if (sound) {
                                            // Dropped before state changes, so an observer that
                                            // reacts to "unloaded" by calling load gets a new
                                            // request, not the failed one.
                                            sound->forgetRequest(request);
                                            sound->state = SoundState::unloaded;
                                        }
                                        completion(SoundLoadResult::failure(*error));
                                    } else {
                                        if (sound)
                                            sound->state = SoundState::downloaded;
                                        completion(SoundLoadResult::success(request));
                                    }
                                });
        });
    request->endAccessingResources();
}

// Does nothing when another request has taken the failed one's place, so a late failure can't
// discard a newer attempt.
void Sound::forgetRequest(const std::shared_ptr<BundleResourceRequest>& failed) {
    if (request_ != failed)
        return;
    if (observer_)
        observer_->invalidate();
    observer_.reset();
    request_.reset();
}

}  // namespace vantro
