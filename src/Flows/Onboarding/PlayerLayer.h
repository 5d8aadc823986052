#pragma once

#include <QImage>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

#include "Media/VideoSink.h"

namespace vantro {

// The player layer of a looped video view: keeps the newest frame the player's render thread
// hands over and asks the view to repaint on the main thread; painting reads the frame there.
class PlayerLayer final : public VideoSink {
  public:
    explicit PlayerLayer(QWidget* view, VideoGravity gravity);

    Size renderPixelSize() const override { return {}; }
    void present(std::shared_ptr<const PixelBuffer> frame, MediaTime presentationTime) override;

    // Main thread. After detach() no repaint is asked for (the view is going away).
    void detach();
    std::shared_ptr<const PixelBuffer> frame() const;
    // Draws the newest frame into RECT under the gravity, clipped to it. Main thread.
    void paint(QPainter& painter, const QRect& rect) const;
    VideoGravity videoGravity() const { return gravity_; }
    // Frames received so far (any thread).
    int64_t presentedFrameCount() const { return presented_.load(); }

  private:
    const VideoGravity gravity_;
    mutable std::mutex mutex_;  // guards frame_ and view_; only a repaint is posted under it
    std::shared_ptr<const PixelBuffer> frame_;
    QWidget* view_;  // cleared by detach(), before the view goes
    // Shared with the queued repaint, which may run after this layer is gone.
    std::shared_ptr<std::atomic<bool>> repaintPending_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int64_t> presented_{0};
};

}  // namespace vantro
