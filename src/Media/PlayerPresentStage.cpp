#include "Media/PlayerPresentStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Core/ThreadName.h"
#include "Media/VideoComposition.h"

namespace vantro {
namespace {

// Frames later than this are not rendered, even when the next one is not due yet.
constexpr double kLateLimitSeconds = 0.25;

}  // namespace

PlayerPresentStage::PlayerPresentStage(PlayerState& state, std::shared_ptr<PlayerItem> item,
                                       FrameRenderer renderFrame, MainQueue* notificationQueue,
                                       std::function<void()> stopOutput)
    : state_(state),
      item_(std::move(item)),
      renderFrame_(std::move(renderFrame)),
      notificationQueue_(notificationQueue),
      stopOutput_(std::move(stopOutput)) {}

void PlayerPresentStage::start() {
    // The thread ends through the state's quit flag alone; the jthread's own stop request is not
    // looked at.
    thread_ = std::jthread([this] { run(); });
}

void PlayerPresentStage::join() {
    // Not joinable before start() or after an earlier join, so the destructor's call then returns
    // at once.
    if (thread_.joinable())
        thread_.join();
}

void PlayerPresentStage::run() {
    nameThisThread("player present");
    Lock lock(state_.mutex);
    while (!state_.quit) {
        const MediaTime now = state_.timeline();
        const bool running = state_.running();
        // Frames go to the sink ahead of their time by what the sink takes to show them.
        const double lead = state_.sink ? state_.sink->displayLatencySeconds() : 0;
        const MediaTime presentNow =
            lead > 0 ? now + MediaTime::makeWithSeconds(lead, 600000) : now;
        if ((running && reachEnd(lock, now)) || presentDue(lock, presentNow, running) ||
            showOnNewSink(lock) || renderNext(lock, now, running))
            continue;
        if (running)
            // Wakes when the next frame is due on the clock (which runs smoothly between the
            // output's pulls), or when the state changes.
            state_.presentWake.wait_for(lock, waitForNext(presentNow));
        else
            state_.presentWake.wait(lock);
    }
}

std::chrono::microseconds PlayerPresentStage::waitForNext(MediaTime now) const {
    // Longest wait: an output that stalls, or frames still being decoded.
    constexpr std::chrono::microseconds kLongest{50000};
    if (state_.ready.empty())
        return kLongest;
    const double due = (state_.ready.front().timelineTime - now).seconds();
    if (!(due > 0))
        return std::chrono::microseconds{0};
    return std::min(kLongest,
                    std::chrono::microseconds{static_cast<int64_t>(std::ceil(due * 1e6))});
}

bool PlayerPresentStage::reachEnd(Lock& lock, MediaTime now) {
    if (state_.looping || now < state_.duration)
        return false;
    // Set before unlocking, because stopOutput_ adjusts the output to the state and has to find
    // the item ended.
    state_.ended = true;
    const uint64_t generation = state_.generation;
    lock.unlock();
    stopOutput_();
    lock.lock();
    // If a seek or a cleared flag came while unlocked, playback is no longer at the end and
    // nothing is posted. Otherwise the new anchor makes timeline() start from exactly the
    // duration, even if the output ran a little past it.
    if (generation == state_.generation && state_.ended) {
        state_.anchorTime = state_.duration;
        state_.anchorFrames = state_.output.framesPlayed();
        auto current = mainQueue();
        state_.observers.postEndOfItem(notificationQueue_ ? *notificationQueue_ : *current);
    }
    // True in either case: the lock was released, so the caller's `now` is stale.
    return true;
}

bool PlayerPresentStage::presentDue(Lock& lock, MediaTime now, bool running) {
    auto& ready = state_.ready;
    // With frames at 1.00 s and 1.04 s and the clock at 1.05 s, the first is dropped and the
    // second goes out on the next pass. The first frame after a seek is exempt, so a seek gets its
    // picture even when late.
    if (running && ready.size() >= 2 && !ready.front().firstAfterSeek &&
        ready[1].timelineTime <= now) {
        ready.pop_front();  // its successor is due already
        state_.droppedFrames.fetch_add(1);
        return true;
    }
    // A first frame after a seek does not wait for the clock, which lets a seek show its picture
    // while paused.
    if (ready.empty() || !(ready.front().firstAfterSeek || ready.front().timelineTime <= now))
        return false;
    PlayerState::ReadyFrame frame = std::move(ready.front());
    ready.pop_front();
    // The shared pointer keeps the sink alive during the unlocked calls, even if another one
    // replaces it.
    auto sink = state_.sink;
    lock.unlock();
    // Pixels are null when the frame was rendered without a sink. renderedFor is only compared,
    // never dereferenced, as that sink may be gone.
    if (sink && (!frame.pixels || frame.renderedFor != sink.get())) {
        frame.pixels = render(*sink, frame.source);  // the sink came or changed since
        frame.renderedFor = sink.get();
    }
    if (sink && frame.pixels)
        sink->present(frame.pixels, frame.source.outputTime);
    lock.lock();
    state_.shown = std::move(frame);
    return true;
}

bool PlayerPresentStage::showOnNewSink(Lock& lock) {
    if (!state_.sinkChanged)
        return false;
    // A new sink shows the current picture at once, also while paused.
    state_.sinkChanged = false;
    auto sink = state_.sink;
    // The flag is already cleared; without a sink or a picture there is nothing to redraw.
    if (!sink || !state_.shown)
        return true;
    // Copied, not moved, since the shown frame stays in place for later sinks.
    CompositionVideoReader::Frame source = state_.shown->source;
    const uint64_t generation = state_.generation;
    lock.unlock();
    auto pixels = render(*sink, source);
    lock.lock();
    // The picture is discarded if a seek or yet another sink came during the render.
    if (generation == state_.generation && sink == state_.sink && pixels) {
        lock.unlock();
        sink->present(pixels, source.outputTime);
        lock.lock();
    }
    return true;
}

bool PlayerPresentStage::renderNext(Lock& lock, MediaTime now, bool running) {
    if (state_.ready.size() >= kFramesAhead || state_.decoded.empty())
        return false;
    PlayerState::DecodedFrame decoded = std::move(state_.decoded.front());
    state_.decoded.pop_front();
    // A place in the decoded queue is free again, which the decode stage may be waiting for.
    state_.decodeWake.notify_one();
    // A frame whose successor is already due is never seen: skip its rendering, keep the clock.
    const MediaTime lateLimit = MediaTime::makeWithSeconds(kLateLimitSeconds, 600000);
    // With 0.04 s frames, one at 1.00 s is late from 1.04 s on if another decoded frame waits, but
    // only from 1.25 s on if none does. A slow decoder thus still gets pictures shown.
    const bool late = running && !decoded.firstAfterSeek &&
                      decoded.timelineTime + state_.frameDuration <= now &&
                      (!state_.decoded.empty() || decoded.timelineTime + lateLimit <= now);
    if (late) {
        state_.droppedFrames.fetch_add(1);
        return true;
    }
    auto sink = state_.sink;
    lock.unlock();
    std::shared_ptr<const PixelBuffer> pixels = sink ? render(*sink, decoded.frame) : nullptr;
    lock.lock();
    // A frame from before a seek is thrown away here. Without a sink it is queued with null
    // pixels, and presentDue renders it if a sink has come by then.
    if (decoded.generation == state_.generation)
        state_.ready.push_back({std::move(decoded.frame), std::move(pixels), sink.get(),
                                decoded.timelineTime, decoded.firstAfterSeek});
    return true;
}

std::shared_ptr<const PixelBuffer> PlayerPresentStage::render(
    VideoSink& sink, const CompositionVideoReader::Frame& frame) const {
    if (!renderFrame_ || !frame.pixels)
        return nullptr;
    auto composition = item_->videoComposition();
    Size renderSize = composition ? composition->renderSize() : item_->composition().naturalSize();
    // With no usable size from the composition, the frame's own size as displayed after its
    // transform is used.
    if (renderSize.width <= 0 || renderSize.height <= 0)
        renderSize = displaySizeOf(
            {static_cast<double>(frame.pixels->width), static_cast<double>(frame.pixels->height)},
            frame.preferredTransform);
    Size target = sink.renderPixelSize();
    // Written as a negation so that NaN also falls back to the render size.
    if (!(target.width > 0 && target.height > 0))
        target = renderSize;
    // A target of 0.4 pixels rounds to 0 and is raised to 1, so the renderer never gets an empty
    // size.
    int width = std::max(1, static_cast<int>(std::lround(target.width)));
    int height = std::max(1, static_cast<int>(std::lround(target.height)));
    return renderFrame_(frame, composition.get(), renderSize, width, height);
}

}  // namespace vantro
