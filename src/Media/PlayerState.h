#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "Media/AudioOutput.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/Player.h"
#include "Media/PlayerObservers.h"
#include "Media/VideoSink.h"

namespace vantro {

// What the player's public methods, its decode stage and its present stage share: the play
// state, the clock's anchor, and the frames between the stages. Every field that is neither const
// nor atomic is guarded by `mutex`.
struct PlayerState {
    // A source frame on its way from the decode stage to the present stage.
    struct DecodedFrame {
        CompositionVideoReader::Frame frame;
        MediaTime timelineTime;  // frame time plus whole loops
        uint64_t generation;
        bool firstAfterSeek;
    };
    // A frame rendered (or still to be rendered for a new sink), waiting for its time.
    struct ReadyFrame {
        CompositionVideoReader::Frame source;
        std::shared_ptr<const PixelBuffer> pixels;
        const VideoSink* renderedFor;  // the sink whose size the pixels have
        MediaTime timelineTime;
        bool firstAfterSeek;
    };

    PlayerState(const AudioOutput& output, MediaTime duration, MediaTime frameDuration,
                int sampleRate)
        : output(output),
          duration(duration),
          frameDuration(frameDuration),
          sampleRate(sampleRate) {}

    // Time on the endless timeline (loops add whole durations). mutex held.
    MediaTime timeline() const;
    // The item's time at a time of the timeline. mutex held.
    MediaTime compositionTimeOf(MediaTime timeline) const;
    // Playing and not stopped by the end or a failure. mutex held.
    bool running() const { return playing && !ended && !failed; }
    // Wakes both stages to look at the state again. Takes mutex.
    void wakeStages();

    // Lock order: PlayerImpl's output lock, then this one. This lock and the sound ring's lock
    // never nest. Never call the audio output while holding it (framesPlayed() aside, a lock-free
    // read): the output pulls sound and reports the clock with its own lock held, and the
    // clock's report takes this lock. Readers and the sink are called with it released; reports
    // to the observers' queues are posted with it held (a queue's lock comes after it).
    mutable std::mutex mutex;
    std::condition_variable decodeWake;
    std::condition_variable presentWake;

    const AudioOutput& output;  // read only for its clock
    const MediaTime duration;
    const MediaTime frameDuration;
    const int sampleRate;
    std::atomic<bool> looping{false};
    std::atomic<int64_t> droppedFrames{0};

    bool quit = false;
    bool playing = false;
    bool ended = false;
    bool failed = false;
    PlayerStatus status = PlayerStatus::unknown;
    std::optional<MediaError> error;
    uint64_t generation = 0;  // one more for every seek
    // The generation again, for the decode stage to stop a read on its way without the lock.
    std::atomic<uint64_t> latestGeneration{0};
    MediaTime seekTarget = MediaTime::zero();
    // The latest seek lets a nearby picture show first: the keyframe the exact frame is decoded
    // from, for pictures of more than keyframeFirstAbovePixels (set before the stages start).
    bool keyframeFirst = false;
    int64_t keyframeFirstAbovePixels = 0;
    MediaTime anchorTime = MediaTime::zero();  // the timeline at output frame anchorFrames
    int64_t anchorFrames = 0;
    std::deque<DecodedFrame> decoded;
    uint64_t decodeEndedGeneration = UINT64_MAX;
    MediaTime decodeOffset = MediaTime::zero();  // whole loops before the frames being decoded
    std::deque<ReadyFrame> ready;
    std::shared_ptr<VideoSink> sink;
    bool sinkChanged = false;
    std::optional<ReadyFrame> shown;  // the picture on screen, for a sink that comes later
    PlayerObservers observers;
};

}  // namespace vantro
