#pragma once

#include <memory>
#include <mutex>
#include <thread>

namespace vantro {

class AudioOutput;

// Connects to the PulseAudio server on a thread of its own ("sound warm-up") and keeps one
// silent output on its stream until the end. Every player's output shares that stream, so a
// player made later (opening a video) finds it open instead of connecting to the server on the
// main thread, which takes a few round trips to the server and may wait up to its timeout.
// Without a server nothing is kept and players try again as before.
class DeviceSoundWarmup {
  public:
    DeviceSoundWarmup() = default;
    // Waits for a connection under way (at most the connection's timeout), then lets go of the
    // stream.
    ~DeviceSoundWarmup();
    DeviceSoundWarmup(const DeviceSoundWarmup&) = delete;
    DeviceSoundWarmup& operator=(const DeviceSoundWarmup&) = delete;

    // Once.
    void start();
    // Waits for the connection to end, made or not.
    void finish();
    // The stream is open and kept.
    bool holdsStream() const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<AudioOutput> kept_;
    std::thread thread_;
};

}  // namespace vantro
