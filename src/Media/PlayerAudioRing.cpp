/*
 * Carries sound from a reading thread to the audio output through a ring of stereo frames guarded
 * by one mutex. run() reads a chunk with the lock released and then stores it under the lock,
 * while pull() drains the ring and wakes the thread for more. seek() empties the ring and raises
 * generation_, by which run() recognises a chunk read in the meantime as stale and drops it. No
 * sound is read until start() is called.
 */
#include "Media/PlayerAudioRing.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "Core/Console.h"
#include "Core/ThreadName.h"

namespace vantro {
namespace {

constexpr int kChunkFrames = 1024;

}  // namespace

// At 48000 Hz the ring holds 12000 frames, which is 24000 floats. The looping flag is kept by
// reference and must outlive this object.
PlayerAudioRing::PlayerAudioRing(std::shared_ptr<PlayerItem> item, ReaderFactory makeReader,
                                 int sampleRate, const std::atomic<bool>& looping,
                                 FailureHandler onFailure)
    : item_(std::move(item)),
      makeReader_(std::move(makeReader)),
      sampleRate_(sampleRate),
      looping_(looping),
      onFailure_(std::move(onFailure)),
      ring_(static_cast<size_t>(sampleRate * kReadAheadSeconds) * 2, 0.0f) {}

void PlayerAudioRing::start() {
    thread_ = std::jthread([this] { run(); });
}

PlayerAudioRing::~PlayerAudioRing() {
    stop();
}

void PlayerAudioRing::stop() {
    {
        // Setting the flag under the lock keeps it from landing between the thread's test of quit_
        // and its wait, where the wake would be missed.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The test lets stop() be called again by the destructor, or without start() having run.
    if (thread_.joinable())
        thread_.join();
}

void PlayerAudioRing::wake() {
    // Taking the lock once orders the notification after the thread's check of its predicate.
    { std::lock_guard lock(mutex_); }
    wake_.notify_all();
}

void PlayerAudioRing::seek(MediaTime time) {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        seekTarget_ = time;
        readFrame_ = 0;
        heldFrames_ = 0;
        // Otherwise pull() could fill in silence before the thread has read from the new position.
        ended_ = false;
    }
    wake_.notify_all();
}

int PlayerAudioRing::pull(float* out, int frames) {
    std::lock_guard lock(mutex_);
    const size_t capacity = capacityFrames();
    int got = static_cast<int>(std::min<size_t>(static_cast<size_t>(frames), heldFrames_));
    for (int done = 0; done < got;) {
        // A run stops at the physical end of the ring: with 12000 frames of capacity, reading 256
        // from frame 11900 copies 100 and then 156 from the start.
        size_t run = std::min<size_t>(static_cast<size_t>(got - done), capacity - readFrame_);
        std::memcpy(out + done * 2, ring_.data() + readFrame_ * 2, run * 2 * sizeof(float));
        readFrame_ = (readFrame_ + run) % capacity;
        done += static_cast<int>(run);
    }
    heldFrames_ -= static_cast<size_t>(got);
    // A shortfall before the end is returned as a short count. While looping, more sound is to
    // come, so silence is added only when there is no sound at all.
    if (got < frames && ended_ && (!looping_ || silent_)) {
        // Past the end of the sound (or with none) time goes on in silence, so the picture can
        // reach its own end.
        std::fill(out + got * 2, out + frames * 2, 0.0f);
        got = frames;
    }
    wake_.notify_one();
    return got;
}

void PlayerAudioRing::write(const float* in, int frames) {
    const size_t capacity = capacityFrames();
    for (int done = 0; done < frames;) {
        // New frames go behind those held. The caller must see to the room, as none is checked for
        // here.
        size_t at = (readFrame_ + heldFrames_) % capacity;
        size_t run = std::min<size_t>(static_cast<size_t>(frames - done), capacity - at);
        std::memcpy(ring_.data() + at * 2, in + done * 2, run * 2 * sizeof(float));
        heldFrames_ += run;
        done += static_cast<int>(run);
    }
}

std::unique_ptr<CompositionAudioReader> PlayerAudioRing::openReader() const {
    const auto& composition = item_->composition();
    if (composition.tracksWithMediaType(MediaType::audio).empty() || !makeReader_)
        return nullptr;
    auto reader = makeReader_(composition, sampleRate_);
    if (reader)
        if (auto failure = reader->error()) {
            // A reader that fails on opening is only logged, and playback goes on in silence
            // without a call to onFailure_.
            consoleLog("Player: no sound: " + failure->message());
            return nullptr;
        }
    return reader;
}

void PlayerAudioRing::run() {
    nameThisThread("player sound");
    // Opening comes before the lock is taken, so it does not hold up pull() or seek().
    std::unique_ptr<CompositionAudioReader> reader = openReader();
    std::unique_lock lock(mutex_);
    if (!reader) {
        // No sound to play: the clock runs on silence.
        silent_ = true;
        ended_ = true;
        while (!quit_) {
            wake_.wait(lock);
            // A seek clears ended_, and unless it is set again pull() would stop supplying
            // silence.
            ended_ = true;
        }
        return;
    }
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * 2);
    std::shared_ptr<const AudioMix> mix;
    // This differs from the initial generation_ of 0, so the first pass seeks to seekTarget_, even
    // one set before the thread started.
    uint64_t generation = UINT64_MAX;
    while (!quit_) {
        const bool seekNeeded = generation != generation_;
        // This covers looping being switched on after the sound has already ended.
        const bool wrap = ended_ && looping_;
        const bool room = !ended_ && capacityFrames() - heldFrames_ >= kChunkFrames;
        if (!seekNeeded && !room && !wrap) {
            wake_.wait(lock);
            continue;
        }
        MediaTime target = seekTarget_;
        generation = generation_;
        lock.unlock();
        if (seekNeeded)
            reader->seek(target);
        else if (wrap)
            reader->seek(MediaTime::zero());
        if (auto current = item_->audioMix(); current != mix) {
            mix = current;
            reader->setAudioMix(mix);
        }
        int got = std::max(0, reader->read(chunk.data(), kChunkFrames));
        // A short read means the end or a failure, and the reader's error tells which.
        bool end = got < kChunkFrames;
        std::optional<MediaError> failure = end ? reader->error() : std::nullopt;
        if (end && !failure && looping_) {
            // The loop joins end to start without a gap.
            reader->seek(MediaTime::zero());
            end = false;
        }
        lock.lock();
        if (generation != generation_)
            continue;
        if (wrap)
            ended_ = false;
        write(chunk.data(), got);
        if (end)
            ended_ = true;
        if (failure) {
            lock.unlock();
            onFailure_(failure->within("sound"));
            lock.lock();
        }
    }
}

}  // namespace vantro
