#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Core/MainQueue.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/PlayerItem.h"
#include "Media/VideoSink.h"

namespace vantro {

enum class PlayerStatus { unknown, readyToPlay, failed };

// Plays one item: decode and present threads ahead of a clock (the audio output's, or a wall
// clock without a device). Public methods are for the main thread unless said otherwise.
class Player {
  public:
    using TimeObserverToken = std::shared_ptr<void>;
    using EndObserverToken = std::shared_ptr<void>;

    static std::shared_ptr<Player> make(std::shared_ptr<PlayerItem> item);
    virtual ~Player() = default;

    virtual std::shared_ptr<PlayerItem> currentItem() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // 0 paused, 1 playing; 0 once the player has failed.
    virtual float rate() const = 0;
    // Seeks with the default tolerance (a nearby frame may be shown).
    virtual void seek(MediaTime time) = 0;
    // Zero tolerances: exactly that frame is shown and sound resumes there. Past the end clamps.
    virtual void seek(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter) = 0;
    virtual MediaTime currentTime() const = 0;

    // The block runs on `queue` every `interval` of playback and once after each seek, with the
    // composition time. The observation lasts while the token is held and the player lives.
    virtual TimeObserverToken addPeriodicTimeObserver(MediaTime interval, MainQueue& queue,
                                                      std::function<void(MediaTime)> block) = 0;
    virtual void removeTimeObserver(const TimeObserverToken& token) = 0;
    // End-of-item notification, delivered on the main queue, while the token is held.
    virtual EndObserverToken addItemDidPlayToEndObserver(std::function<void()> block) = 0;
    virtual void removeItemDidPlayToEndObserver(const EndObserverToken& token) = 0;

    // The block runs on the main queue once the player fails (at once when it has failed already),
    // with the reason, while the token is held.
    using FailureObserverToken = std::shared_ptr<void>;
    virtual FailureObserverToken addFailureObserver(std::function<void(const MediaError&)> block) {
        (void)block;
        return nullptr;
    }

    virtual PlayerStatus status() const = 0;
    // Why the player failed; empty while it has not.
    virtual std::optional<MediaError> error() const = 0;

    // Any thread.
    virtual void setVideoSink(std::shared_ptr<VideoSink> sink) = 0;
};

}  // namespace vantro
