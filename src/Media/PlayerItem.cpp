#include "Media/PlayerItem.h"

namespace vantro {

std::shared_ptr<PlayerItem> PlayerItem::make(const MutableComposition& composition) {
    return std::make_shared<PlayerItem>(composition);
}

// Starting with a default mix means audioMix() never returns null, while videoComposition() may
// until one is set.
PlayerItem::PlayerItem(const MutableComposition& composition)
    : composition_(composition), audioMix_(std::make_shared<const AudioMix>()) {}

void PlayerItem::setAudioMix(const AudioMix& mix) {
    // The copy is made before locking to keep the lock short. Readers holding the previous mix
    // keep it unchanged.
    auto snapshot = std::make_shared<const AudioMix>(mix);
    std::lock_guard lock(mutex_);
    audioMix_ = std::move(snapshot);
}

std::shared_ptr<const AudioMix> PlayerItem::audioMix() const {
    std::lock_guard lock(mutex_);
    return audioMix_;
}

void PlayerItem::setVideoComposition(std::shared_ptr<const VideoComposition> composition) {
    std::lock_guard lock(mutex_);
    videoComposition_ = std::move(composition);
}

std::shared_ptr<const VideoComposition> PlayerItem::videoComposition() const {
    std::lock_guard lock(mutex_);
    return videoComposition_;
}

}  // namespace vantro
