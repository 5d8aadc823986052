#include "Flows/RedactorScreen/Views/Player/PreviewVideoSink.h"

#include <algorithm>
#include <chrono>

#include "Core/MainQueue.h"

namespace vantro {
namespace {

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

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
    presentedAtNanos_ = nowNanos();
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
        self->repaintQueued_ = false;
        if (!self->detached_ && self->repaint_)
            self->repaint_();
    });
}

std::shared_ptr<const PixelBuffer> PreviewVideoSink::take() {
    if (fresh_.exchange(false))
        takenPresentedAt_ = presentedAtNanos_.load();
    return latest_.load();
}

void PreviewVideoSink::shown() {
    if (takenPresentedAt_ == 0)
        return;
    // A picture shown long after its frame (a window hidden, a stalled loop) says nothing about
    // the usual latency: those are left out.
    const int64_t latency = nowNanos() - takenPresentedAt_;
    takenPresentedAt_ = 0;
    if (latency >= 0 && latency < 100'000'000) {
        const int64_t average = latencyNanos_.load();
        latencyNanos_ = average == 0 ? latency : average + (latency - average) / 8;
    }
}

double PreviewVideoSink::displayLatencySeconds() const {
    return std::min<double>(static_cast<double>(latencyNanos_.load()) * 1e-9, 0.04);
}

void PreviewVideoSink::detach() {
    detached_ = true;
    repaint_ = nullptr;
}

}  // namespace vantro
