#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "Media/AudioOutput.h"

class QThread;
class QObject;

namespace vantro {

// The sound device through Qt Multimedia: a QAudioSink in pull mode on its own "audio" thread,
// asking the player's source for stereo float as the device drains.
class QtAudioOutput final : public AudioOutput {
  public:
    // Nothing when the system has no output device (then the clock-only output is used).
    static std::shared_ptr<QtAudioOutput> make(int sampleRate);
    explicit QtAudioOutput(int sampleRate);
    ~QtAudioOutput() override;
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    int sampleRate() const override { return sampleRate_; }
    void setSource(Source source, ClockListener listener) override;
    void resume() override;
    void pause() override;
    void flush() override;
    int64_t framesPlayed() const override { return framesPlayed_.load(); }

    struct Shared;

  private:
    const int sampleRate_;
    std::shared_ptr<Shared> shared_;
    std::atomic<int64_t>& framesPlayed_;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;
};

// Makes new players use the device (the app calls it at start-up).
void installQtAudioOutput();

}  // namespace vantro
