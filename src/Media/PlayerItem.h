#pragma once

#include <memory>
#include <mutex>

#include "Media/AudioMix.h"
#include "Media/MutableComposition.h"
#include "Media/VideoComposition.h"

namespace vantro {

// A playable snapshot of a composition with its audio mix and video composition. The audio mix
// may be reassigned while the item plays; the player picks it up (thread-safe).
class PlayerItem {
  public:
    // Copies the composition, so later edits of the original do not reach the item.
    static std::shared_ptr<PlayerItem> make(const MutableComposition& composition);
    explicit PlayerItem(const MutableComposition& composition);

    const MutableComposition& composition() const { return composition_; }
    MediaTime duration() const { return composition_.playbackDuration(); }

    void setAudioMix(const AudioMix& mix);
    std::shared_ptr<const AudioMix> audioMix() const;
    void setVideoComposition(std::shared_ptr<const VideoComposition> composition);
    std::shared_ptr<const VideoComposition> videoComposition() const;

  private:
    const MutableComposition composition_;
    mutable std::mutex mutex_;
    std::shared_ptr<const AudioMix> audioMix_;
    std::shared_ptr<const VideoComposition> videoComposition_;
};

}  // namespace vantro
