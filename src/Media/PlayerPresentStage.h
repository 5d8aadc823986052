#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Core/MainQueue.h"
#include "Media/PlayerItem.h"
#include "Media/PlayerState.h"

namespace vantro {

// The player's present stage: a thread ("player present") runs decoded frames through the video
// composition at the sink's size, presents each when the clock reaches it (dropping those whose
// successor is due already), and ends the item when the clock reaches its end.
class PlayerPresentStage {
  public:
    // Turns a decoded frame into the sink's picture: the video composition (may be null), then a
    // render of the full `renderSize` frame scaled into width × height.
    using FrameRenderer = std::function<std::shared_ptr<const PixelBuffer>(
        const CompositionVideoReader::Frame& frame, const VideoComposition* composition,
        Size renderSize, int width, int height)>;

    // Rendered frames waiting for their time.
    static constexpr size_t kFramesAhead = 2;

    // `state` outlives the stage. `stopOutput` brings the output in line with the state once the
    // item has ended; it runs on the present thread with no lock held. End-of-item notifications
    // go to `notificationQueue`, or to vantro::mainQueue() at the time of posting when null.
    PlayerPresentStage(PlayerState& state, std::shared_ptr<PlayerItem> item,
                       FrameRenderer renderFrame, MainQueue* notificationQueue,
                       std::function<void()> stopOutput);
    ~PlayerPresentStage() { join(); }
    PlayerPresentStage(const PlayerPresentStage&) = delete;
    PlayerPresentStage& operator=(const PlayerPresentStage&) = delete;

    void start();
    // Waits for the thread, which ends once the state's quit is set and it is woken.
    void join();

  private:
    using Lock = std::unique_lock<std::mutex>;

    void run();
    // Each step below does one thing the state asks for and says whether it did. Lock held;
    // released around rendering and presenting.
    bool reachEnd(Lock& lock, MediaTime now);
    bool presentDue(Lock& lock, MediaTime now, bool running);
    bool showOnNewSink(Lock& lock);
    bool renderNext(Lock& lock, MediaTime now, bool running);
    // How long to sleep until the next ready frame is due. Lock held.
    std::chrono::microseconds waitForNext(MediaTime now) const;
    // The frame through the video composition at the sink's size.
    std::shared_ptr<const PixelBuffer> render(VideoSink& sink,
                                              const CompositionVideoReader::Frame& frame) const;

    PlayerState& state_;
    const std::shared_ptr<PlayerItem> item_;
    const FrameRenderer renderFrame_;
    MainQueue* const notificationQueue_;
    const std::function<void()> stopOutput_;
    std::jthread thread_;
};

}  // namespace vantro
