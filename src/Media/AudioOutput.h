#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vantro {

// Plays mixed stereo float pulled from a source, and keeps the clock that playback follows: the
// number of source frames heard so far. Frames the output pads with silence while the source has
// nothing (an underrun) are not counted, so the clock waits for the sound instead of running away
// from it. Methods may be called from any thread except from inside the source.
class AudioOutput {
  public:
    // Called on the output's audio thread: fills up to `frames` interleaved stereo frames and
    // returns how many it wrote. The rest of the buffer is played as silence.
    using Source = std::function<int(float* interleavedStereo, int frames)>;
    // Called on the audio thread after each pull, once the clock has moved.
    using ClockListener = std::function<void()>;

    virtual ~AudioOutput() = default;

    virtual int sampleRate() const = 0;
    // Set once before the first resume().
    virtual void setSource(Source source, ClockListener listener) = 0;
    // Starts or continues pulling.
    virtual void resume() = 0;
    // Stops pulling and freezes the clock; returns once no pull is running. Buffered sound is kept.
    virtual void pause() = 0;
    // Drops sound pulled but not heard yet (after a seek); the clock keeps its value.
    virtual void flush() = 0;
    // Source frames heard since the output was made; never goes back.
    virtual int64_t framesPlayed() const = 0;
};

using AudioOutputFactory = std::function<std::shared_ptr<AudioOutput>(int sampleRate)>;

// The process-wide choice of output for new players. The default is the clock-only output (no
// device needed); the app installs the device output at start-up. An empty factory restores the
// default. Any thread.
void setAudioOutputFactory(AudioOutputFactory factory);
std::shared_ptr<AudioOutput> makeAudioOutput(int sampleRate);

}  // namespace vantro
