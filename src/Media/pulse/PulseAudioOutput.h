#pragma once

#include <memory>

#include "Media/AudioOutput.h"

namespace vantro {

// The sound device through a PulseAudio server (PipeWire's PulseAudio service too). All outputs
// share one playback stream that lives while any output does; the output that resumed last is
// the one heard. The clock is the server's own account of what is heard: the stream's read
// position less the sink's latency, run on between the server's timing reports, so sound
// still queued in the stream or in the sink is never counted, however large the buffers are. A
// flush, or another output becoming the one heard, discards the queued sound on the server
// without stopping the stream; pause corks it. The stream's thread is named "audio".
class PulseAudioOutput {
  public:
    // Nothing when no server answers (none running, or it refuses the stream).
    static std::shared_ptr<AudioOutput> make(int sampleRate);

    class DeviceStream;
};

}  // namespace vantro
