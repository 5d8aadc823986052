#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Media/AudioOutput.h"

namespace vantro {

// An output without a device: an audio thread pulls the source in 10 ms periods at wall-clock
// pace, exactly as a device would, and throws the sound away. Used headless and in CI.
class AudioOutputClockOnly final : public AudioOutput {
  public:
    explicit AudioOutputClockOnly(int sampleRate = 48000, int periodFrames = 480);
    ~AudioOutputClockOnly() override;
    AudioOutputClockOnly(const AudioOutputClockOnly&) = delete;
    AudioOutputClockOnly& operator=(const AudioOutputClockOnly&) = delete;

    int sampleRate() const override { return sampleRate_; }
    void setSource(Source source, ClockListener listener) override;
    void resume() override;
    void pause() override;
    void flush() override {}
    int64_t framesPlayed() const override { return framesPlayed_.load(); }

  private:
    void run();

    const int sampleRate_;
    const int periodFrames_;
    Source source_;
    ClockListener listener_;
    std::vector<float> buffer_;
    std::atomic<int64_t> framesPlayed_{0};

    // Held while pulling and while the listener runs, so pause() waits for a running pull. The
    // source and the listener must not call this output.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace vantro
