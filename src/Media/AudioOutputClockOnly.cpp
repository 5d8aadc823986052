/*
 * A worker thread, started by the constructor, sleeps until resumed, then pulls one period at a
 * time and counts the frames the source delivered. One mutex guards the flags and callbacks and is
 * released only while the thread waits, so the other methods take effect between pulls.
 */
#include "Media/AudioOutputClockOnly.h"

#include <chrono>

#include "Core/ThreadName.h"

namespace vantro {

AudioOutputClockOnly::AudioOutputClockOnly(int sampleRate, int periodFrames)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      periodFrames_(periodFrames > 0 ? periodFrames : 480),
      buffer_(static_cast<size_t>(periodFrames_) * 2) {
    thread_ = std::thread([this] { run(); });
}

AudioOutputClockOnly::~AudioOutputClockOnly() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    // The flag is set under the lock before waking, so the thread can't miss it; the join must
    // finish before the members it uses go away.
    wake_.notify_all();
    thread_.join();
}

void AudioOutputClockOnly::setSource(Source source, ClockListener listener) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
    listener_ = std::move(listener);
}

void AudioOutputClockOnly::resume() {
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    wake_.notify_all();
}

void AudioOutputClockOnly::pause() {
    // No wake-up is needed: the thread sees the cleared flag at its next deadline at the latest.
    std::lock_guard lock(mutex_);
    running_ = false;
}

void AudioOutputClockOnly::run() {
    nameThisThread("clock output");
    using Clock = std::chrono::steady_clock;
    // 480 frames at 48000 Hz make 10 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(periodFrames_) / sampleRate_));
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!running_) {
            wake_.wait(lock, [this] { return quit_ || running_; });
            continue;
        }
        // Deadlines are absolute from the resume, so the pace never drifts from wall time.
        auto deadline = Clock::now();
        while (!quit_ && running_) {
            int got = source_ ? source_(buffer_.data(), periodFrames_) : 0;
            if (got > 0)
                framesPlayed_.fetch_add(got);
            if (listener_)
                listener_();
            deadline += period;
            wake_.wait_until(lock, deadline, [this] { return quit_ || !running_; });
        }
    }
}

}  // namespace vantro
