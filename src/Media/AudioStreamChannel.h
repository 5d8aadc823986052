#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "Media/AudioOutput.h"

namespace vantro {

// One output's part of a device stream that several outputs share: its source, and which device
// frames carry its sound, so that its clock counts only its own sound as heard. Device frames are
// numbered as the stream hands them to the device.
struct AudioStreamChannel {
    struct Span {
        int64_t deviceStart;
        int64_t channelStart;
        int64_t count;
    };

    // Held while the channel is pulled and while its listener runs, so that pause() and
    // setSource() return with no pull of the old source running.
    std::mutex pullMutex;
    AudioOutput::Source source;
    AudioOutput::ClockListener listener;
    bool running = false;

    // Guards what follows; taken last, never held while calling out.
    mutable std::mutex mapMutex;
    mutable std::deque<Span> spans;  // in device order
    int64_t handedOver = 0;          // this channel's frames given to the device
    mutable int64_t heard = 0;       // the clock's last answer
    bool frozen = true;              // paused: the clock stands

    // The channel's frames heard once the device has played `deviceHeard`. mapMutex held.
    int64_t heardAt(int64_t deviceHeard) const;
    // `count` of the channel's frames go to the device from `deviceStart` on. mapMutex held.
    void append(int64_t deviceStart, int64_t count);
    // What was queued no longer counts: the clock stops at what is heard by `deviceHeard` and goes
    // on with the sound handed over from now on. mapMutex held.
    void dropQueued(int64_t deviceHeard);
};

}  // namespace vantro
