#include "Media/PlayerImpl.h"

#include <algorithm>
#include <cmath>

#include "Core/Console.h"

namespace vantro {
namespace {

// The video composition's frame duration wins, then the composition's nominal rate (25 fps gives
// 0.04 s), then 1/30 s. The result is later used as a divisor, so zero and non-finite rates are
// passed over.
MediaTime frameDurationOf(const PlayerItem& item) {
    if (auto composition = item.videoComposition())
        if (composition->frameDuration().isValid() && composition->frameDuration().value > 0)
            return composition->frameDuration();
    double fps = item.composition().nominalFrameRate();
    if (fps > 0 && std::isfinite(fps))
        return MediaTime::makeWithSeconds(1.0 / fps, 600000);
    return MediaTime::make(1, 30);
}

// The start of the last output frame: an exact seek to the very end shows that frame.
MediaTime lastFrameTime(MediaTime duration, MediaTime frameDuration) {
    // 10 s at 1/30 s is 300 frames, so the last starts at 299/30 s; 10.01 s rounds up to 301
    // frames and the last starts at 10 s. The small subtraction keeps rounding noise just above
    // 300 from adding a frame. A zero duration gives frame 0.
    double frames = std::ceil(duration.seconds() / frameDuration.seconds() - 1e-9);
    int64_t last = std::max<int64_t>(0, static_cast<int64_t>(frames) - 1);
    return MediaTime::make(frameDuration.value * last, frameDuration.timescale);
}

std::shared_ptr<AudioOutput> outputOf(const PlayerParts& parts) {
    return parts.audioOutput ? parts.audioOutput : makeAudioOutput(48000);
}

int sampleRateOf(const AudioOutput& output) {
    return output.sampleRate() > 0 ? output.sampleRate() : 48000;
}

}  // namespace

PlayerImpl::PlayerImpl(std::shared_ptr<PlayerItem> item, PlayerParts parts)
    : item_(std::move(item)),
      parts_(std::move(parts)),
      output_(outputOf(parts_)),
      hasVideo_(!item_->composition().tracksWithMediaType(MediaType::video).empty()),
      state_(*output_, item_->duration().isValid() ? item_->duration() : MediaTime::zero(),
             frameDurationOf(*item_), sampleRateOf(*output_)),
      sound_(item_, parts_.makeAudioReader, state_.sampleRate, state_.looping,
             [this](const MediaError& error) { fail(error); }),
      decode_(state_, item_->composition(), hasVideo_, parts_.makeVideoReader,
              [this](const MediaError& error) { fail(error); }),
      present_(state_, item_, parts_.renderFrame, parts_.notificationQueue,
               [this] { syncOutput(); }) {
    output_->setSource([this](float* out, int frames) { return sound_.pull(out, frames); },
                       [this] { clockMoved(); });
    state_.keyframeFirstAbovePixels = parts_.keyframeFirstAbovePixels;
    decode_.start();
    present_.start();
    sound_.start();
}

PlayerImpl::~PlayerImpl() {
    {
        // Set under the lock so that a stage between its check and its wait cannot miss the
        // wake-up that follows.
        std::lock_guard lock(state_.mutex);
        state_.quit = true;
        state_.playing = false;
    }
    state_.wakeStages();
    // The threads end before the output is detached, because a stage may still call syncOutput()
    // or fail() until it is joined.
    sound_.stop();
    decode_.join();
    present_.join();
    {
        // The ring stays until the output lets go of it here.
        std::lock_guard control(outputControl_);
        output_->pause();
        output_->setSource(nullptr, nullptr);
    }
    std::lock_guard lock(state_.mutex);
    // Reports still waiting in a queue find their observer inactive and do nothing.
    state_.observers.endAll();
}

void PlayerImpl::play() {
    {
        std::lock_guard lock(state_.mutex);
        if (state_.failed)
            return;
        state_.playing = true;
        // Playing at the end runs into the end again, as the platform's player does.
        state_.ended = false;
        // Observers count their next interval from the position where playback starts.
        state_.observers.playFrom(state_.timeline().seconds());
    }
    // Called after the state's lock is released, since syncOutput() takes the control lock first
    // and the state's lock second.
    syncOutput();
    wakeAll();
}

void PlayerImpl::pause() {
    {
        std::lock_guard lock(state_.mutex);
        state_.playing = false;
    }
    syncOutput();
    wakeAll();
}

float PlayerImpl::rate() const {
    std::lock_guard lock(state_.mutex);
    return state_.running() ? 1.0f : 0.0f;
}

void PlayerImpl::seek(MediaTime time) {
    // Every seek is exact: the frame at the time is decoded from its keyframe either way.
    seek(time, MediaTime::zero(), MediaTime::zero());
}

// Every seek ends on the exact frame; one with a tolerance before its time may show the keyframe
// on the way first (see PlayerParts::keyframeFirstAbovePixels).
void PlayerImpl::seek(MediaTime time, MediaTime toleranceBefore, MediaTime) {
    if (!time.isValid())
        return;
    time = std::clamp(time, MediaTime::zero(), state_.duration);
    const MediaTime decodeTarget =
        std::min(time, lastFrameTime(state_.duration, state_.frameDuration));

    std::lock_guard control(outputControl_);
    output_->pause();
    sound_.seek(time);
    output_->flush();
    bool resume;
    {
        std::lock_guard lock(state_.mutex);
        ++state_.generation;
        state_.latestGeneration.store(state_.generation);
        state_.seekTarget = decodeTarget;
        state_.keyframeFirst = toleranceBefore.isValid() && toleranceBefore > MediaTime::zero();
        state_.anchorTime = time;
        state_.anchorFrames = output_->framesPlayed();
        state_.ended = false;
        state_.decoded.clear();
        state_.ready.clear();
        state_.decodeEndedGeneration = UINT64_MAX;
        state_.observers.seeked(time);
        resume = state_.playing && !state_.failed && !state_.quit;
    }
    if (resume)
        output_->resume();
    state_.decodeWake.notify_all();
    state_.presentWake.notify_all();
}

MediaTime PlayerImpl::currentTime() const {
    std::lock_guard lock(state_.mutex);
    // The timeline runs on through loops, so it is converted to a time within the item.
    return state_.compositionTimeOf(state_.timeline());
}

Player::TimeObserverToken PlayerImpl::addPeriodicTimeObserver(
    MediaTime interval, MainQueue& queue, std::function<void(MediaTime)> block) {
    std::lock_guard lock(state_.mutex);
    return state_.observers.addTimeObserver(interval, queue, std::move(block),
                                            state_.timeline().seconds());
}

void PlayerImpl::removeTimeObserver(const TimeObserverToken& token) {
    std::lock_guard lock(state_.mutex);
    state_.observers.removeTimeObserver(token);
}

Player::EndObserverToken PlayerImpl::addItemDidPlayToEndObserver(std::function<void()> block) {
    std::lock_guard lock(state_.mutex);
    return state_.observers.addEndObserver(std::move(block));
}

void PlayerImpl::removeItemDidPlayToEndObserver(const EndObserverToken& token) {
    std::lock_guard lock(state_.mutex);
    state_.observers.removeEndObserver(token);
}

Player::FailureObserverToken PlayerImpl::addFailureObserver(
    std::function<void(const MediaError&)> block) {
    auto current = mainQueue();
    std::lock_guard lock(state_.mutex);
    return state_.observers.addFailureObserver(
        std::move(block), parts_.notificationQueue ? *parts_.notificationQueue : *current,
        state_.error);
}

PlayerStatus PlayerImpl::status() const {
    std::lock_guard lock(state_.mutex);
    return state_.status;
}

std::optional<MediaError> PlayerImpl::error() const {
    std::lock_guard lock(state_.mutex);
    return state_.error;
}

void PlayerImpl::setVideoSink(std::shared_ptr<VideoSink> sink) {
    {
        std::lock_guard lock(state_.mutex);
        state_.sink = std::move(sink);
        state_.sinkChanged = true;
    }
    state_.presentWake.notify_all();
}

void PlayerImpl::setLooping(bool looping) {
    {
        std::lock_guard lock(state_.mutex);
        const MediaTime duration = state_.duration;
        if (state_.looping && !looping && duration > MediaTime::zero()) {
            // Back to a single pass: move the endless timeline back by the whole loops played, so
            // the current pass runs on to the end.
            double loops = std::floor(state_.timeline().seconds() / duration.seconds());
            // With a 10 s item at 23 s, loops is 2 and the shift 20 s: the clock goes to 3 s and a
            // queued frame at 23.1 s to 3.1 s. Anchor, decode offset and both queues must move
            // together under one lock, or frames would no longer match the clock.
            if (loops >= 1) {
                MediaTime shift = MediaTime::make(duration.value * static_cast<int64_t>(loops),
                                                  duration.timescale);
                state_.anchorTime = state_.anchorTime - shift;
                state_.decodeOffset = state_.decodeOffset - shift;
                for (auto& frame : state_.decoded)
                    frame.timelineTime = frame.timelineTime - shift;
                for (auto& frame : state_.ready)
                    frame.timelineTime = frame.timelineTime - shift;
            }
        }
        state_.looping = looping;
    }
    // A decode thread asleep at the end of the item must look at the looping flag again to wrap.
    wakeAll();
}

// The output calls this with its own lock held, so only the state's lock may be taken here, never
// the control lock.
void PlayerImpl::clockMoved() {
    {
        // Observation follows the clock itself, so its cadence does not depend on how busy the
        // present stage is.
        std::lock_guard lock(state_.mutex);
        if (state_.running()) {
            const MediaTime now = state_.timeline();
            state_.observers.clockAt(now.seconds(), state_.compositionTimeOf(now));
        }
    }
    state_.presentWake.notify_one();
}

void PlayerImpl::wakeAll() {
    state_.wakeStages();
    sound_.wake();
}

void PlayerImpl::syncOutput() {
    std::lock_guard control(outputControl_);
    bool run;
    {
        std::lock_guard lock(state_.mutex);
        // Read while holding the control lock: if play and pause race, whichever gets here last
        // sees the newest state, so the output cannot be left on an outdated decision.
        run = state_.running() && !state_.quit;
    }
    if (run)
        output_->resume();
    else
        output_->pause();
}

void PlayerImpl::fail(const MediaError& error) {
    {
        std::lock_guard lock(state_.mutex);
        if (state_.failed || state_.quit)
            return;
        state_.failed = true;
        state_.playing = false;
    }
    consoleLog("Player failed: " + error.message());
    syncOutput();
    {
        // Published once the sound has stopped, so whoever sees the failure sees it stopped.
        std::lock_guard lock(state_.mutex);
        state_.status = PlayerStatus::failed;
        state_.error = error;
        auto current = mainQueue();
        state_.observers.postFailure(
            parts_.notificationQueue ? *parts_.notificationQueue : *current, error);
    }
    wakeAll();
}

}  // namespace vantro
