/*
 * Carries video frames from the thread that renders them to the widget that paints them. present()
 * stores the newest frame under a lock and queues at most one repaint; paint() later takes
 * whatever frame is stored. Frames arriving faster than the widget paints are replaced, not
 * queued. The owner calls detach() before the view goes away.
 */
#include "Flows/Onboarding/PlayerLayer.h"

#include <QMetaObject>
#include <QPainter>

namespace vantro {

PlayerLayer::PlayerLayer(QWidget* view, VideoGravity gravity) : gravity_(gravity), view_(view) {}

void PlayerLayer::present(std::shared_ptr<const PixelBuffer> frame, MediaTime) {
    presented_.fetch_add(1);
    std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
    // One repaint request in flight at a time; the paint takes whatever frame is newest then.
    // Posted under the lock, so none is posted once detach() has returned.
    QWidget* view = view_;
    if (view && !repaintPending_->exchange(true)) {
        QMetaObject::invokeMethod(
            view,
            [pending = repaintPending_, view] {
                *pending = false;
                view->update();
            },
            Qt::QueuedConnection);
    }
}

void PlayerLayer::detach() {
    std::lock_guard lock(mutex_);
    view_ = nullptr;
}

std::shared_ptr<const PixelBuffer> PlayerLayer::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void PlayerLayer::paint(QPainter& painter, const QRect& rect) const {
    // This local reference keeps the pixels alive while painting, since the QImage below wraps the
    // buffer without copying it, even if present() replaces the frame meanwhile.
    auto pixels = frame();
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return;
    const QImage image(pixels->data.data(), pixels->width, pixels->height, pixels->stride,
                       QImage::Format_RGBA8888);
    const Rect target = videoGravityRect(
        {static_cast<double>(pixels->width), static_cast<double>(pixels->height)},
        {static_cast<double>(rect.width()), static_cast<double>(rect.height())}, gravity_);
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The gravity rectangle is relative to the origin, so the offset of the given rectangle is
    // added.
    painter.drawImage(QRectF(rect.x() + target.x, rect.y() + target.y, target.width, target.height),
                      image);
    painter.restore();
}

}  // namespace vantro
