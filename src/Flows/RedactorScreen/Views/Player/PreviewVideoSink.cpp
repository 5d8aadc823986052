/*
 * Passes frames from the presenting thread to the painting one through a single atomic slot:
 * present() fills the slot and queues a repaint unless one is already waiting, and take() reads
 * the slot without emptying it.
 */
#include "Flows/RedactorScreen/Views/Player/PreviewVideoSink.h"

#include "Core/MainQueue.h"

namespace vantro {

PreviewVideoSink::PreviewVideoSink(std::function<void()> repaint) : repaint_(std::move(repaint)) {}

Size PreviewVideoSink::renderPixelSize() const {
    return {static_cast<double>(width_.load()), static_cast<double>(height_.load())};
}

void PreviewVideoSink::setRenderPixelSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void PreviewVideoSink::present(std::shared_ptr<const PixelBuffer> frame, MediaTime) {
    if (!frame)
        return;
    latest_.store(std::move(frame));
    presented_.fetch_add(1);
    if (fresh_.exchange(true))
        replaced_.fetch_add(1);
    if (repaintQueued_.exchange(true))
        return;
    std::weak_ptr<PreviewVideoSink> weak = weak_from_this();
    mainQueue().async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Cleared before the repaint runs, so that a frame arriving meanwhile queues another
        // repaint instead of waiting for some later frame.
        self->repaintQueued_ = false;
        if (!self->detached_ && self->repaint_)
            self->repaint_();
    });
}

std::shared_ptr<const PixelBuffer> PreviewVideoSink::take() {
    fresh_ = false;
    return latest_.load();
}

void PreviewVideoSink::detach() {
    detached_ = true;
    repaint_ = nullptr;
}

}  // namespace vantro
