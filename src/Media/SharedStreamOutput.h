#pragma once

#include <cstdint>
#include <memory>

#include "Media/AudioOutput.h"
#include "Media/AudioStreamChannel.h"

namespace vantro {

// The shared stream to a device, as the outputs on it see it.
class AudioDeviceStream {
  public:
    virtual ~AudioDeviceStream() = default;
    virtual int sampleRate() const = 0;
    // The channel becomes the one heard; the stream starts or resumes. Any thread; no channel
    // lock held.
    virtual void activate(std::shared_ptr<AudioStreamChannel> channel) = 0;
    // When the channel is the one heard, nothing is any longer and the stream is suspended.
    virtual void deactivate(const AudioStreamChannel* channel) = 0;
    // The device's heard position now, in device frames; never less than an earlier answer. Not
    // called with a channel's lock held.
    virtual int64_t heardNow() const = 0;
    // The channel's queued sound no longer counts (dropQueued), and where the device can discard
    // sound it holds, it does so when the channel is the one whose sound it holds.
    virtual void discard(AudioStreamChannel& channel) = 0;
};

// An output on a shared device stream: its clock is the device's heard position mapped onto the
// sound this output handed over.
class SharedStreamOutput final : public AudioOutput {
  public:
    explicit SharedStreamOutput(std::shared_ptr<AudioDeviceStream> device);
    ~SharedStreamOutput() override;
    SharedStreamOutput(const SharedStreamOutput&) = delete;
    SharedStreamOutput& operator=(const SharedStreamOutput&) = delete;

    int sampleRate() const override;
    void setSource(Source source, ClockListener listener) override;
    void resume() override;
    void pause() override;
    void flush() override;
    int64_t framesPlayed() const override;

  private:
    const std::shared_ptr<AudioDeviceStream> device_;
    const std::shared_ptr<AudioStreamChannel> channel_;
};

}  // namespace vantro
