#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "Media/VideoSink.h"

namespace vantro {

// Hands the player's rendered frames to the preview widget: the render thread turns the newest
// frame into the window's pixel order and swaps it in (an older one not yet painted is simply
// replaced) and asks the main queue for one repaint; the widget takes the frame when it paints.
class PreviewVideoSink final : public VideoSink,
                               public std::enable_shared_from_this<PreviewVideoSink> {
  public:
    // REPAINT runs on the main thread, at most once per frame swapped in since the last take().
    explicit PreviewVideoSink(std::function<void()> repaint);

    Size renderPixelSize() const override;
    void present(std::shared_ptr<const PixelBuffer> frame, MediaTime presentationTime) override;
    // From present() until the painted picture has gone to the window system, averaged over the
    // last frames.
    double displayLatencySeconds() const override;

    // Main thread.
    void setRenderPixelSize(int width, int height);
    // The newest frame (kept: a repaint without a new frame paints it again), its bytes
    // premultiplied B, G, R, A (QImage::Format_ARGB32_Premultiplied).
    std::shared_ptr<const PixelBuffer> take();
    // The picture of the last take() has gone to the window system (the paint and the window's
    // flush are done): how long that took since present() counts towards the latency.
    void shown();
    // Called by the owner when it goes; later frames ask for nothing.
    void detach();

    // Frames presented, and frames replaced before they were painted.
    int64_t presentedFrames() const { return presented_.load(); }
    int64_t replacedFrames() const { return replaced_.load(); }

  private:
    std::function<void()> repaint_;  // main thread only
    std::atomic<std::shared_ptr<const PixelBuffer>> latest_;
    std::atomic<bool> fresh_{false};  // latest_ not painted yet
    std::atomic<bool> repaintQueued_{false};
    std::atomic<int> width_{0}, height_{0};
    std::atomic<int64_t> presented_{0}, replaced_{0};
    std::atomic<int64_t> presentedAtNanos_{0};
    std::atomic<int64_t> latencyNanos_{0};
    bool detached_ = false;         // main thread only
    int64_t takenPresentedAt_ = 0;  // main thread only: the taken frame's present(), 0 if none
};

}  // namespace vantro
