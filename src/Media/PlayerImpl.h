#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Media/AudioOutput.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MediaError.h"
#include "Media/Player.h"
#include "Media/PlayerAudioRing.h"
#include "Media/PlayerDecodeStage.h"
#include "Media/PlayerPresentStage.h"
#include "Media/PlayerState.h"

namespace vantro {

// What a player is built from. Player::make uses the real readers, the shared renderer and the
// process-wide audio output; tests swap in their own pieces.
struct PlayerParts {
    using VideoReaderFactory = PlayerDecodeStage::ReaderFactory;
    using AudioReaderFactory = PlayerAudioRing::ReaderFactory;
    using FrameRenderer = PlayerPresentStage::FrameRenderer;

    VideoReaderFactory makeVideoReader;
    AudioReaderFactory makeAudioReader;
    FrameRenderer renderFrame;
    std::shared_ptr<AudioOutput> audioOutput;
    // Where end-of-item notifications go; null: vantro::mainQueue() at the time of posting.
    MainQueue* notificationQueue = nullptr;
    // A seek with a tolerance before its time (a drag of the playhead) first shows the keyframe
    // its frame is decoded from when the picture has more pixels than this: up to 1080p the exact
    // frame comes about as soon.
    int64_t keyframeFirstAbovePixels = 1920 * 1088;

    // The real pieces (defined with Player::make).
    static PlayerParts defaults();
};

// The player: its decode stage reads source frames ahead, its present stage runs them through
// the video composition and presents them when the clock reaches them, and its sound ring is
// read ahead from the mix and pulled by the output. The output's count of heard frames is the
// clock. This class keeps the public interface, the play state's changes and the output's
// control, and wires the stages together.
class PlayerImpl final : public Player {
  public:
    PlayerImpl(std::shared_ptr<PlayerItem> item, PlayerParts parts);
    ~PlayerImpl() override;
    PlayerImpl(const PlayerImpl&) = delete;
    PlayerImpl& operator=(const PlayerImpl&) = delete;

    std::shared_ptr<PlayerItem> currentItem() const override { return item_; }
    void play() override;
    void pause() override;
    float rate() const override;
    void seek(MediaTime time) override;
    void seek(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter) override;
    MediaTime currentTime() const override;
    TimeObserverToken addPeriodicTimeObserver(MediaTime interval, MainQueue& queue,
                                              std::function<void(MediaTime)> block) override;
    void removeTimeObserver(const TimeObserverToken& token) override;
    EndObserverToken addItemDidPlayToEndObserver(std::function<void()> block) override;
    void removeItemDidPlayToEndObserver(const EndObserverToken& token) override;
    FailureObserverToken addFailureObserver(std::function<void(const MediaError&)> block) override;
    PlayerStatus status() const override;
    std::optional<MediaError> error() const override;
    void setVideoSink(std::shared_ptr<VideoSink> sink) override;

    // An endless, gapless loop of the item: reading wraps to the start instead of ending, and no
    // end-of-item notification is sent. Any thread.
    void setLooping(bool looping);
    // Frames decoded but not shown because the clock had passed them.
    int64_t droppedFrameCount() const { return state_.droppedFrames.load(); }
    MediaTime frameDuration() const { return state_.frameDuration; }

  private:
    // Stops playback for good with `error`. Any of the player's threads; no player lock held.
    void fail(const MediaError& error);
    // Runs or stops the output as the state says; the latest caller wins. No player lock held.
    void syncOutput();
    void wakeAll();
    // The output's clock moved: reports time to the observers due and wakes the present stage.
    // Output thread.
    void clockMoved();

    const std::shared_ptr<PlayerItem> item_;
    const PlayerParts parts_;
    const std::shared_ptr<AudioOutput> output_;
    const bool hasVideo_;

    // Serialises the calls that run, stop and flush the output, so the latest caller wins.
    // Lock order: this lock first, then the state's lock or the sound ring's lock (those two never
    // nest). It is the only player lock under which the output may be called: the output never
    // takes it, while it does pull sound and report the clock with its own lock held, and those
    // callbacks take the state's and the ring's locks. So never call the audio output (its
    // framesPlayed() aside) while holding the state's or the ring's lock.
    std::mutex outputControl_;

    // The stages' threads use the members above until the destructor has joined them; the
    // output's callbacks use the state and the sound ring until the destructor detaches them.
    PlayerState state_;
    PlayerAudioRing sound_;
    PlayerDecodeStage decode_;
    PlayerPresentStage present_;
};

}  // namespace vantro
