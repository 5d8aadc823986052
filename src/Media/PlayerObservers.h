#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Core/MainQueue.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"

namespace vantro {

// The player's periodic-time and end-of-item observers. The tokens handed out own the
// observers; the lists hold them weakly. Not thread-safe: the player calls every method with its
// state lock held.
class PlayerObservers {
  public:
    using Token = std::shared_ptr<void>;

    // Reports come every `interval` of playback from `nowSeconds` of the timeline on.
    Token addTimeObserver(MediaTime interval, MainQueue& queue,
                          std::function<void(MediaTime)> block, double nowSeconds);
    Token addEndObserver(std::function<void()> block);
    // When the player has failed already (`failedWith`), the new block is told on `queue` at once.
    Token addFailureObserver(std::function<void(const MediaError&)> block, MainQueue& queue,
                             const std::optional<MediaError>& failedWith);
    void removeTimeObserver(const Token& token);
    void removeEndObserver(const Token& token);

    // Playback starts at `nowSeconds`: the next report is due at the next interval after it.
    void playFrom(double nowSeconds);
    // A seek reports its `time` at once, and the next report is due an interval after it.
    void seeked(MediaTime time);
    // The clock reached `nowSeconds` of the timeline (composition time `time`): reports those due.
    void clockAt(double nowSeconds, MediaTime time);
    void postEndOfItem(MainQueue& queue);
    void postFailure(MainQueue& queue, const MediaError& error);
    // No block runs any more, also for reports already queued.
    void endAll();

  private:
    struct TimeObserver;
    struct EndObserver;
    struct FailureObserver;

    static void postTime(const std::shared_ptr<TimeObserver>& observer, MediaTime time);

    std::vector<std::weak_ptr<TimeObserver>> timeObservers_;
    std::vector<std::weak_ptr<EndObserver>> endObservers_;
    std::vector<std::weak_ptr<FailureObserver>> failureObservers_;
};

}  // namespace vantro
