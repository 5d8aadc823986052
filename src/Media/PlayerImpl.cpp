#include "Media/PlayerImpl.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "Core/Console.h"

namespace vantro {
namespace {

constexpr size_t kDecodeAhead = 3;  // decoded frames waiting for the render thread
constexpr size_t kReadyAhead = 2;   // rendered frames waiting for their time
constexpr int kAudioChunkFrames = 1024;
constexpr int kAudioRingSeconds = 4;  // ring of 0.25 s (1 / 4 s)
constexpr double kLateLimitSeconds = 0.25;
// Reading that stops this long before the end without an error means the file went bad.
constexpr double kEarlyEndSeconds = 0.25;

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
    double frames = std::ceil(duration.seconds() / frameDuration.seconds() - 1e-9);
    int64_t last = std::max<int64_t>(0, static_cast<int64_t>(frames) - 1);
    return MediaTime::make(frameDuration.value * last, frameDuration.timescale);
}

MediaTime secondsTime(double seconds) {
    return MediaTime::makeWithSeconds(seconds, 600000);
}

}  // namespace

struct PlayerImpl::TimeObserver {
    double intervalSeconds = 0;
    double nextSeconds = 0;  // the next boundary of playback time; guarded by the player's mutex
    MainQueue* queue = nullptr;
    std::shared_ptr<MainQueue> keptQueue;  // when the queue is shared: kept alive for the posts
    std::function<void(MediaTime)> block;
    std::atomic<bool> active{true};
};

struct PlayerImpl::EndObserver {
    std::function<void()> block;
    std::atomic<bool> active{true};
};

PlayerImpl::PlayerImpl(std::shared_ptr<PlayerItem> item, PlayerParts parts)
    : item_(std::move(item)),
      parts_(std::move(parts)),
      output_(parts_.audioOutput ? parts_.audioOutput : makeAudioOutput(48000)),
      duration_(item_->duration().isValid() ? item_->duration() : MediaTime::zero()),
      frameDuration_(frameDurationOf(*item_)),
      hasVideo_(!item_->composition().tracksWithMediaType(MediaType::video).empty()),
      sampleRate_(output_->sampleRate() > 0 ? output_->sampleRate() : 48000) {
    ring_.assign(static_cast<size_t>(sampleRate_ / kAudioRingSeconds) * 2, 0.0f);
    output_->setSource([this](float* out, int frames) { return pullAudio(out, frames); },
                       [this] { clockMoved(); });
    decodeThread_ = std::thread([this] { decodeLoop(); });
    renderThread_ = std::thread([this] { renderLoop(); });
    audioThread_ = std::thread([this] { audioLoop(); });
}

PlayerImpl::~PlayerImpl() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        playing_ = false;
    }
    {
        std::lock_guard lock(audioMutex_);
        audioQuit_ = true;
    }
    wakeAll();
    decodeThread_.join();
    renderThread_.join();
    audioThread_.join();
    {
        std::lock_guard control(outputControl_);
        output_->pause();
        output_->setSource(nullptr, nullptr);
    }
    std::lock_guard lock(mutex_);
    for (auto& weak : timeObservers_)
        if (auto observer = weak.lock())
            observer->active = false;
    for (auto& weak : endObservers_)
        if (auto observer = weak.lock())
            observer->active = false;
}

void PlayerImpl::play() {
    {
        std::lock_guard lock(mutex_);
        if (failed_)
            return;
        playing_ = true;
        // Playing at the end runs into the end again, as the platform's player does.
        ended_ = false;
        for (auto& weak : timeObservers_)
            if (auto observer = weak.lock()) {
                double now = timelineLocked().seconds();
                observer->nextSeconds =
                    (std::floor(now / observer->intervalSeconds) + 1) * observer->intervalSeconds;
            }
    }
    syncOutput();
    wakeAll();
}

void PlayerImpl::pause() {
    {
        std::lock_guard lock(mutex_);
        playing_ = false;
    }
    syncOutput();
    wakeAll();
}

float PlayerImpl::rate() const {
    std::lock_guard lock(mutex_);
    return playing_ && !failed_ && !ended_ ? 1.0f : 0.0f;
}

void PlayerImpl::seek(MediaTime time) {
    // Every seek is exact: the frame at the time is decoded from its keyframe either way.
    seek(time, MediaTime::zero(), MediaTime::zero());
}

void PlayerImpl::seek(MediaTime time, MediaTime, MediaTime) {
    if (!time.isValid())
        return;
    time = std::clamp(time, MediaTime::zero(), duration_);
    const MediaTime decodeTarget = std::min(time, lastFrameTime(duration_, frameDuration_));

    std::lock_guard control(outputControl_);
    output_->pause();
    {
        std::lock_guard lock(audioMutex_);
        ++audioGeneration_;
        audioSeekTarget_ = time;
        ringRead_ = 0;
        ringFrames_ = 0;
        audioEnded_ = false;
    }
    audioWake_.notify_all();
    output_->flush();
    bool resume;
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        seekTarget_ = decodeTarget;
        anchorTime_ = time;
        anchorFrames_ = output_->framesPlayed();
        ended_ = false;
        decoded_.clear();
        ready_.clear();
        decodeEndedGeneration_ = UINT64_MAX;
        const double seconds = time.seconds();
        for (auto& weak : timeObservers_)
            if (auto observer = weak.lock()) {
                observer->nextSeconds = (std::floor(seconds / observer->intervalSeconds) + 1) *
                                        observer->intervalSeconds;
                postTime(observer, time);
            }
        resume = playing_ && !failed_ && !quit_;
    }
    if (resume)
        output_->resume();
    decodeWake_.notify_all();
    renderWake_.notify_all();
}

MediaTime PlayerImpl::currentTime() const {
    std::lock_guard lock(mutex_);
    return compositionTimeOf(timelineLocked());
}

Player::TimeObserverToken PlayerImpl::addPeriodicTimeObserver(
    MediaTime interval, MainQueue& queue, std::function<void(MediaTime)> block) {
    auto observer = std::make_shared<TimeObserver>();
    // A zero or invalid interval would fire without end; the platform's player refuses it too.
    observer->intervalSeconds =
        interval.isValid() && interval.seconds() > 0 ? interval.seconds() : 0.1;
    observer->queue = &queue;
    observer->keptQueue = queue.weak_from_this().lock();
    observer->block = std::move(block);
    std::lock_guard lock(mutex_);
    double now = timelineLocked().seconds();
    observer->nextSeconds =
        (std::floor(now / observer->intervalSeconds) + 1) * observer->intervalSeconds;
    std::erase_if(timeObservers_, [](const auto& weak) { return weak.expired(); });
    timeObservers_.push_back(observer);
    return observer;
}

void PlayerImpl::removeTimeObserver(const TimeObserverToken& token) {
    std::lock_guard lock(mutex_);
    std::erase_if(timeObservers_, [&](const auto& weak) {
        auto observer = weak.lock();
        if (observer && observer.get() == token.get())
            observer->active = false;
        return !observer || observer.get() == token.get();
    });
}

Player::EndObserverToken PlayerImpl::addItemDidPlayToEndObserver(std::function<void()> block) {
    auto observer = std::make_shared<EndObserver>();
    observer->block = std::move(block);
    std::lock_guard lock(mutex_);
    std::erase_if(endObservers_, [](const auto& weak) { return weak.expired(); });
    endObservers_.push_back(observer);
    return observer;
}

void PlayerImpl::removeItemDidPlayToEndObserver(const EndObserverToken& token) {
    std::lock_guard lock(mutex_);
    std::erase_if(endObservers_, [&](const auto& weak) {
        auto observer = weak.lock();
        if (observer && observer.get() == token.get())
            observer->active = false;
        return !observer || observer.get() == token.get();
    });
}

PlayerStatus PlayerImpl::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string PlayerImpl::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void PlayerImpl::setVideoSink(std::shared_ptr<VideoSink> sink) {
    {
        std::lock_guard lock(mutex_);
        sink_ = std::move(sink);
        sinkChanged_ = true;
    }
    renderWake_.notify_all();
}

void PlayerImpl::setLooping(bool looping) {
    {
        std::lock_guard lock(mutex_);
        if (looping_ && !looping && duration_ > MediaTime::zero()) {
            // Back to a single pass: move the endless timeline back by the whole loops played, so
            // the current pass runs on to the end.
            MediaTime now = timelineLocked();
            double loops = std::floor(now.seconds() / duration_.seconds());
            if (loops >= 1) {
                MediaTime shift = MediaTime::make(duration_.value * static_cast<int64_t>(loops),
                                                  duration_.timescale);
                anchorTime_ = anchorTime_ - shift;
                decodeOffset_ = decodeOffset_ - shift;
                for (auto& frame : decoded_)
                    frame.timelineTime = frame.timelineTime - shift;
                for (auto& frame : ready_)
                    frame.timelineTime = frame.timelineTime - shift;
            }
        }
        looping_ = looping;
    }
    wakeAll();
}

void PlayerImpl::wakeAll() {
    // Taking each lock once orders the notification after any waiter's check of its predicate.
    { std::lock_guard lock(mutex_); }
    decodeWake_.notify_all();
    renderWake_.notify_all();
    { std::lock_guard lock(audioMutex_); }
    audioWake_.notify_all();
}

void PlayerImpl::syncOutput() {
    std::lock_guard control(outputControl_);
    bool run;
    {
        std::lock_guard lock(mutex_);
        run = playing_ && !ended_ && !failed_ && !quit_;
    }
    if (run)
        output_->resume();
    else
        output_->pause();
}

void PlayerImpl::fail(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        if (failed_ || quit_)
            return;
        failed_ = true;
        playing_ = false;
    }
    consoleLog("Player failed: " + message);
    syncOutput();
    {
        // Published once the sound has stopped, so whoever sees the failure sees it stopped.
        std::lock_guard lock(mutex_);
        status_ = PlayerStatus::failed;
        error_ = message;
    }
    wakeAll();
}

MediaTime PlayerImpl::timelineLocked() const {
    int64_t frames = output_->framesPlayed() - anchorFrames_;
    if (frames <= 0)
        return anchorTime_;
    return anchorTime_ + MediaTime::make(frames, sampleRate_);
}

MediaTime PlayerImpl::compositionTimeOf(MediaTime timeline) const {
    if (!looping_ || duration_ <= MediaTime::zero())
        return std::min(timeline, duration_);
    if (timeline < duration_)
        return timeline;
    double loops = std::floor(timeline.seconds() / duration_.seconds());
    MediaTime t = timeline - secondsTime(loops * duration_.seconds());
    while (t >= duration_)
        t = t - duration_;
    return std::max(t, MediaTime::zero());
}

void PlayerImpl::postTime(const std::shared_ptr<TimeObserver>& observer, MediaTime time) {
    std::weak_ptr<TimeObserver> weak = observer;
    observer->queue->async([weak, time] {
        if (auto o = weak.lock(); o && o->active)
            o->block(time);
    });
}

void PlayerImpl::postEndOfItem() {
    auto current = mainQueue();
    MainQueue& queue = parts_.notificationQueue ? *parts_.notificationQueue : *current;
    for (auto& weak : endObservers_) {
        if (weak.expired())
            continue;
        queue.async([weak] {
            if (auto o = weak.lock(); o && o->active)
                o->block();
        });
    }
}

void PlayerImpl::clockMoved() {
    {
        // Observation follows the clock itself, so its cadence does not depend on how busy the
        // render thread is.
        std::lock_guard lock(mutex_);
        if (playing_ && !ended_ && !failed_) {
            const MediaTime now = timelineLocked();
            const double seconds = now.seconds();
            for (auto& weak : timeObservers_) {
                auto observer = weak.lock();
                if (!observer || seconds < observer->nextSeconds)
                    continue;
                postTime(observer, compositionTimeOf(now));
                observer->nextSeconds = (std::floor(seconds / observer->intervalSeconds) + 1) *
                                        observer->intervalSeconds;
            }
        }
    }
    renderWake_.notify_one();
}

int PlayerImpl::pullAudio(float* out, int frames) {
    std::lock_guard lock(audioMutex_);
    const size_t capacity = ring_.size() / 2;
    int got = static_cast<int>(std::min<size_t>(static_cast<size_t>(frames), ringFrames_));
    for (int done = 0; done < got;) {
        size_t run = std::min<size_t>(static_cast<size_t>(got - done), capacity - ringRead_);
        std::memcpy(out + done * 2, ring_.data() + ringRead_ * 2, run * 2 * sizeof(float));
        ringRead_ = (ringRead_ + run) % capacity;
        done += static_cast<int>(run);
    }
    ringFrames_ -= static_cast<size_t>(got);
    if (got < frames && audioEnded_ && (!looping_ || silentAudio_)) {
        // Past the end of the sound (or with none) time goes on in silence, so the picture can
        // reach its own end.
        std::fill(out + got * 2, out + frames * 2, 0.0f);
        got = frames;
    }
    audioWake_.notify_one();
    return got;
}

void PlayerImpl::audioLoop() {
    pthread_setname_np(pthread_self(), "audio");
    std::unique_ptr<CompositionAudioReader> reader;
    const auto& composition = item_->composition();
    if (!composition.tracksWithMediaType(MediaType::audio).empty() && parts_.makeAudioReader) {
        reader = parts_.makeAudioReader(composition, sampleRate_);
        if (reader && reader->error()) {
            consoleLog("Player: no sound: " + reader->error()->message());
            reader.reset();
        }
    }
    std::unique_lock lock(audioMutex_);
    if (!reader) {
        // No sound to play: the clock runs on silence.
        silentAudio_ = true;
        audioEnded_ = true;
        while (!audioQuit_) {
            audioWake_.wait(lock);
            audioEnded_ = true;
        }
        return;
    }
    std::vector<float> chunk(static_cast<size_t>(kAudioChunkFrames) * 2);
    std::shared_ptr<const AudioMix> mix;
    uint64_t generation = UINT64_MAX;
    const size_t capacity = ring_.size() / 2;
    while (!audioQuit_) {
        const bool seekNeeded = generation != audioGeneration_;
        const bool wrap = audioEnded_ && looping_;
        const bool room = !audioEnded_ && capacity - ringFrames_ >= kAudioChunkFrames;
        if (!seekNeeded && !room && !wrap) {
            audioWake_.wait(lock);
            continue;
        }
        MediaTime target = audioSeekTarget_;
        generation = audioGeneration_;
        lock.unlock();
        if (seekNeeded)
            reader->seek(target);
        else if (wrap)
            reader->seek(MediaTime::zero());
        // A mix assigned to the item while it plays is heard after the read-ahead (0.25 s).
        if (auto current = item_->audioMix(); current != mix) {
            mix = current;
            reader->setAudioMix(mix);
        }
        int got = std::max(0, reader->read(chunk.data(), kAudioChunkFrames));
        bool end = got < kAudioChunkFrames;
        std::string error = end && reader->error() ? reader->error()->message() : std::string();
        if (end && error.empty() && looping_) {
            // The loop joins end to start without a gap.
            reader->seek(MediaTime::zero());
            end = false;
        }
        lock.lock();
        if (generation != audioGeneration_)
            continue;
        if (wrap)
            audioEnded_ = false;
        for (int done = 0; done < got;) {
            size_t write = (ringRead_ + ringFrames_) % capacity;
            size_t run = std::min<size_t>(static_cast<size_t>(got - done), capacity - write);
            std::memcpy(ring_.data() + write * 2, chunk.data() + done * 2, run * 2 * sizeof(float));
            ringFrames_ += run;
            done += static_cast<int>(run);
        }
        if (end)
            audioEnded_ = true;
        if (!error.empty()) {
            lock.unlock();
            fail("sound: " + error);
            lock.lock();
        }
    }
}

void PlayerImpl::decodeLoop() {
    pthread_setname_np(pthread_self(), "decode");
    if (!hasVideo_) {
        std::lock_guard lock(mutex_);
        if (status_ == PlayerStatus::unknown)
            status_ = PlayerStatus::readyToPlay;
        return;
    }
    std::unique_ptr<CompositionVideoReader> reader;
    if (parts_.makeVideoReader)
        reader = parts_.makeVideoReader(item_->composition(), frameDuration_);
    if (!reader || reader->error()) {
        fail("cannot read the video" +
             (reader ? ": " + reader->error()->message() : std::string()));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (status_ == PlayerStatus::unknown)
            status_ = PlayerStatus::readyToPlay;
    }
    uint64_t generation = UINT64_MAX;
    MediaTime expected = MediaTime::zero();
    bool first = false;
    std::unique_lock lock(mutex_);
    while (!quit_) {
        const bool seekNeeded = generation != generation_;
        const bool ended = decodeEndedGeneration_ == generation_;
        const bool wrap = ended && looping_;
        const bool room = !ended && decoded_.size() < kDecodeAhead;
        if (failed_ || (!seekNeeded && !room && !wrap)) {
            decodeWake_.wait(lock);
            continue;
        }
        if (seekNeeded) {
            // Only the latest seek counts: seeks that came while decoding are skipped over.
            generation = generation_;
            MediaTime target = seekTarget_;
            lock.unlock();
            reader->seek(target);
            lock.lock();
            decodeOffset_ = MediaTime::zero();
            expected = target;
            first = true;
            continue;
        }
        if (wrap) {
            decodeEndedGeneration_ = UINT64_MAX;
            lock.unlock();
            reader->seek(MediaTime::zero());
            lock.lock();
            decodeOffset_ = decodeOffset_ + duration_;
            expected = MediaTime::zero();
            continue;
        }
        lock.unlock();
        std::optional<CompositionVideoReader::Frame> frame = reader->nextFrame();
        std::string error = frame || !reader->error() ? std::string() : reader->error()->message();
        lock.lock();
        if (generation != generation_)
            continue;
        if (frame) {
            MediaTime timeline = decodeOffset_ + frame->outputTime;
            expected = frame->outputTime + frameDuration_;
            decoded_.push_back({std::move(*frame), timeline, generation, first});
            first = false;
            renderWake_.notify_one();
            continue;
        }
        if (!error.empty()) {
            lock.unlock();
            fail(error);
            lock.lock();
            continue;
        }
        if (looping_) {
            lock.unlock();
            reader->seek(MediaTime::zero());
            lock.lock();
            decodeOffset_ = decodeOffset_ + duration_;
            expected = MediaTime::zero();
            continue;
        }
        if ((expected + secondsTime(kEarlyEndSeconds)) < duration_) {
            std::string message = "the video stopped at " + std::to_string(expected.seconds()) +
                                  " s of " + std::to_string(duration_.seconds()) + " s";
            lock.unlock();
            fail(message);
            lock.lock();
            continue;
        }
        decodeEndedGeneration_ = generation;
    }
}

std::shared_ptr<const PixelBuffer> PlayerImpl::render(
    VideoSink& sink, const CompositionVideoReader::Frame& frame) const {
    if (!parts_.renderFrame || !frame.pixels)
        return nullptr;
    auto composition = item_->videoComposition();
    Size renderSize = composition ? composition->renderSize() : item_->composition().naturalSize();
    if (renderSize.width <= 0 || renderSize.height <= 0)
        renderSize = displaySizeOf(
            {static_cast<double>(frame.pixels->width), static_cast<double>(frame.pixels->height)},
            frame.preferredTransform);
    Size target = sink.renderPixelSize();
    if (!(target.width > 0 && target.height > 0))
        target = renderSize;
    int width = std::max(1, static_cast<int>(std::lround(target.width)));
    int height = std::max(1, static_cast<int>(std::lround(target.height)));
    return parts_.renderFrame(frame, composition.get(), renderSize, width, height);
}

void PlayerImpl::renderLoop() {
    pthread_setname_np(pthread_self(), "render");
    const MediaTime lateLimit = secondsTime(kLateLimitSeconds);
    std::unique_lock lock(mutex_);
    while (!quit_) {
        const MediaTime now = timelineLocked();
        const bool running = playing_ && !ended_ && !failed_;
        if (running) {
            if (!looping_ && now >= duration_) {
                ended_ = true;
                const uint64_t generation = generation_;
                lock.unlock();
                syncOutput();
                lock.lock();
                if (generation == generation_ && ended_) {
                    anchorTime_ = duration_;
                    anchorFrames_ = output_->framesPlayed();
                    postEndOfItem();
                }
                continue;
            }
        }
        if (running && ready_.size() >= 2 && !ready_.front().firstAfterSeek &&
            ready_[1].timelineTime <= now) {
            ready_.pop_front();  // its successor is due already
            droppedFrames_.fetch_add(1);
            continue;
        }
        if (!ready_.empty() &&
            (ready_.front().firstAfterSeek || ready_.front().timelineTime <= now)) {
            ReadyFrame frame = std::move(ready_.front());
            ready_.pop_front();
            auto sink = sink_;
            lock.unlock();
            if (sink && (!frame.pixels || frame.renderedFor != sink.get())) {
                frame.pixels = render(*sink, frame.source);  // the sink came or changed since
                frame.renderedFor = sink.get();
            }
            if (sink && frame.pixels)
                sink->present(frame.pixels, frame.source.outputTime);
            lock.lock();
            shown_ = std::move(frame);
            continue;
        }
        if (sinkChanged_) {
            // A new sink shows the current picture at once, also while paused.
            sinkChanged_ = false;
            auto sink = sink_;
            if (sink && shown_) {
                CompositionVideoReader::Frame source = shown_->source;
                const uint64_t generation = generation_;
                lock.unlock();
                auto pixels = render(*sink, source);
                lock.lock();
                if (generation == generation_ && sink == sink_ && pixels) {
                    lock.unlock();
                    sink->present(pixels, source.outputTime);
                    lock.lock();
                }
            }
            continue;
        }
        if (ready_.size() < kReadyAhead && !decoded_.empty()) {
            DecodedFrame decoded = std::move(decoded_.front());
            decoded_.pop_front();
            decodeWake_.notify_one();
            // A frame whose successor is already due is never seen: skip its rendering, keep
            // the clock.
            const bool late = running && !decoded.firstAfterSeek &&
                              decoded.timelineTime + frameDuration_ <= now &&
                              (!decoded_.empty() || decoded.timelineTime + lateLimit <= now);
            if (late) {
                droppedFrames_.fetch_add(1);
                continue;
            }
            auto sink = sink_;
            lock.unlock();
            std::shared_ptr<const PixelBuffer> pixels =
                sink ? render(*sink, decoded.frame) : nullptr;
            lock.lock();
            if (decoded.generation == generation_)
                ready_.push_back({std::move(decoded.frame), std::move(pixels), sink.get(),
                                  decoded.timelineTime, decoded.firstAfterSeek});
            continue;
        }
        if (running)
            // The clock wakes this thread after every pull; the timeout only covers an output
            // that stalls.
            renderWake_.wait_for(lock, std::chrono::milliseconds(50));
        else
            renderWake_.wait(lock);
    }
}

}  // namespace vantro
