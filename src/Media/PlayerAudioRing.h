#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>  // std::jthread
#include <vector>

#include "Media/CompositionAudioReader.h"
#include "Media/MediaError.h"
#include "Media/PlayerItem.h"

namespace vantro {

// The player's sound: a thread ("player sound") reads the item's mix a little ahead of what is
// heard into a ring, and the audio output pulls from the ring. Past the end of the sound, or
// without any, the pull gives silence, so the clock runs on to the picture's end.
class PlayerAudioRing {
  public:
    using ReaderFactory = std::function<std::unique_ptr<CompositionAudioReader>(
        const MutableComposition&, int sampleRate)>;
    using FailureHandler = std::function<void(const MediaError&)>;

    // How much mixed sound is read ahead of what is heard. A mix assigned while playing is heard
    // after it.
    static constexpr double kReadAheadSeconds = 0.25;

    // `looping`: reading wraps to the start instead of ending. `onFailure` runs on the sound
    // thread, with no lock of the ring held.
    PlayerAudioRing(std::shared_ptr<PlayerItem> item, ReaderFactory makeReader, int sampleRate,
                    const std::atomic<bool>& looping, FailureHandler onFailure);
    ~PlayerAudioRing();
    PlayerAudioRing(const PlayerAudioRing&) = delete;
    PlayerAudioRing& operator=(const PlayerAudioRing&) = delete;

    // Starts the sound thread.
    void start();
    // Drops what was read ahead; reading goes on from `time`. Call with the output paused.
    void seek(MediaTime time);
    // The output's source: fills up to `frames` interleaved stereo frames. Output thread.
    int pull(float* interleavedStereo, int frames);
    void wake();
    // Ends and joins the sound thread. The ring can still be pulled.
    void stop();

  private:
    void run();
    // Reads the item's sound, or nothing when it has none that can be read.
    std::unique_ptr<CompositionAudioReader> openReader() const;
    // Copies into the ring, after what it holds. lock held.
    void write(const float* interleavedStereo, int frames);
    size_t capacityFrames() const { return ring_.size() / 2; }

    const std::shared_ptr<PlayerItem> item_;
    const ReaderFactory makeReader_;
    const int sampleRate_;
    const std::atomic<bool>& looping_;
    const FailureHandler onFailure_;

    // Guards everything below. Lock order: taken after PlayerImpl's output lock, never together
    // with the player state's lock. Never call the audio output while holding it: the output
    // pulls with its own lock held, and the pull takes this lock.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<float> ring_;  // interleaved stereo
    size_t readFrame_ = 0;
    size_t heldFrames_ = 0;
    uint64_t generation_ = 0;  // one more for every seek
    MediaTime seekTarget_ = MediaTime::zero();
    bool ended_ = false;
    bool quit_ = false;
    bool silent_ = false;  // no sound track: the clock runs on silence

    std::jthread thread_;
};

}  // namespace vantro
