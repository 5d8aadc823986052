#pragma once

#include <cstdint>
#include <memory>

#include "Media/AudioOutput.h"

namespace vantro {

// The sound device through Qt Multimedia, where no PulseAudio server answers. All outputs share one
// device stream (a QAudioSink in pull mode on its own "audio" thread) that lives while any output
// does: a new player, a seek or a stroke never restarts the stream, which on a real sound server
// takes long. The output that resumed last is the one heard. A flush discards what this output
// queued by no longer counting it: the stream plays on, and the clock counts only this output's
// sound handed over afterwards. The clock is the device's own report of what it has played (minus
// its latency), run smoothly between the device's pulls. pause() and resume() only post to the
// audio thread, so a caller never waits for the sound server.
class QtAudioOutput {
  public:
    // Nothing when the system has no output device that takes stereo float (then the clock-only
    // output is used).
    static std::shared_ptr<AudioOutput> make(int sampleRate);

    class DeviceStream;
};

// Makes new players use the device (the app calls it at start-up).
void installQtAudioOutput();

}  // namespace vantro
