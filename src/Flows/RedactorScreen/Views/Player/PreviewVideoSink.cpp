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

// Premultiplied B, G, R, A bytes (a QImage of ARGB32_Premultiplied): what a window holds, so the
// main thread paints the frame with a plain blend and no conversion (a conversion of straight
// RGBA is split across Qt's thread pool and the paint waits for it).
std::shared_ptr<const PixelBuffer> inWindowOrder(const PixelBuffer& frame) {
    auto out = std::make_shared<PixelBuffer>();
    out->width = frame.width;
    out->height = frame.height;
    out->stride = frame.width * 4;
    out->opaque = frame.opaque;
    out->data.resize(static_cast<size_t>(out->stride) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* in = frame.row(y);
        uint8_t* to = out->row(y);
        for (int x = 0; x < frame.width; ++x, in += 4, to += 4) {
            const unsigned a = in[3];
            if (a == 255) {
                to[0] = in[2];
                to[1] = in[1];
                to[2] = in[0];
            } else {
                // Rounded c·a/255.
                auto times = [a](unsigned c) {
                    const unsigned t = c * a + 128;
                    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
                };
                to[0] = times(in[2]);
                to[1] = times(in[1]);
                to[2] = times(in[0]);
            }
            to[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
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
    latest_.store(inWindowOrder(*frame));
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
