#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Media/AudioOutput.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/Player.h"

namespace vantro {

// What a player is built from. Player::make uses the real readers, the shared renderer and the
// process-wide audio output; tests swap in their own pieces.
struct PlayerParts {
    using VideoReaderFactory = std::function<std::unique_ptr<CompositionVideoReader>(
        const MutableComposition&, MediaTime frameDuration)>;
    using AudioReaderFactory = std::function<std::unique_ptr<CompositionAudioReader>(
        const MutableComposition&, int sampleRate)>;
    // Turns a decoded frame into the sink's picture: the video composition (may be null), then a
    // render of the full `renderSize` frame scaled into width × height.
    using FrameRenderer = std::function<std::shared_ptr<const PixelBuffer>(
        const CompositionVideoReader::Frame& frame, const VideoComposition* composition,
        Size renderSize, int width, int height)>;

    VideoReaderFactory makeVideoReader;
    AudioReaderFactory makeAudioReader;
    FrameRenderer renderFrame;
    std::shared_ptr<AudioOutput> audioOutput;
    // Where end-of-item notifications go; null: vantro::mainQueue() at the time of posting.
    MainQueue* notificationQueue = nullptr;

    // The real pieces (defined with Player::make).
    static PlayerParts defaults();
};

// The player: a decode thread reads source frames ahead, a render thread runs them through the
// video composition and presents them when the clock reaches them, an audio thread reads the mix
// ahead into a ring that the output pulls. The output's count of heard frames is the clock.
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
    PlayerStatus status() const override;
    std::string error() const override;
    void setVideoSink(std::shared_ptr<VideoSink> sink) override;

    // An endless, gapless loop of the item: reading wraps to the start instead of ending, and no
    // end-of-item notification is sent. Any thread.
    void setLooping(bool looping);
    // Frames decoded but not shown because the clock had passed them.
    int64_t droppedFrameCount() const { return droppedFrames_.load(); }
    MediaTime frameDuration() const { return frameDuration_; }

  private:
    struct TimeObserver;
    struct EndObserver;
    struct DecodedFrame {
        CompositionVideoReader::Frame frame;
        MediaTime timelineTime;  // frame time plus whole loops
        uint64_t generation;
        bool firstAfterSeek;
    };
    struct ReadyFrame {
        CompositionVideoReader::Frame source;
        std::shared_ptr<const PixelBuffer> pixels;
        const VideoSink* renderedFor;  // the sink whose size the pixels have
        MediaTime timelineTime;
        bool firstAfterSeek;
    };

    void decodeLoop();
    void renderLoop();
    void audioLoop();
    int pullAudio(float* out, int frames);
    void clockMoved();
    // The frame through the video composition at the sink's size. Render thread.
    std::shared_ptr<const PixelBuffer> render(VideoSink& sink,
                                              const CompositionVideoReader::Frame& frame) const;

    void fail(const std::string& message);
    // Runs or stops the output as the state says; the latest caller wins.
    void syncOutput();
    void wakeAll();
    // Time on the endless timeline (loops add whole durations). mutex_ held.
    MediaTime timelineLocked() const;
    MediaTime compositionTimeOf(MediaTime timeline) const;
    void postEndOfItem();
    void postTime(const std::shared_ptr<TimeObserver>& observer, MediaTime time);

    const std::shared_ptr<PlayerItem> item_;
    PlayerParts parts_;
    const std::shared_ptr<AudioOutput> output_;
    const MediaTime duration_;
    const MediaTime frameDuration_;
    const bool hasVideo_;
    const int sampleRate_;

    mutable std::mutex mutex_;
    std::condition_variable decodeWake_;
    std::condition_variable renderWake_;
    bool quit_ = false;
    bool playing_ = false;
    bool ended_ = false;
    bool failed_ = false;
    PlayerStatus status_ = PlayerStatus::unknown;
    std::string error_;
    uint64_t generation_ = 0;
    MediaTime seekTarget_ = MediaTime::zero();
    MediaTime anchorTime_ = MediaTime::zero();
    int64_t anchorFrames_ = 0;
    std::deque<DecodedFrame> decoded_;
    uint64_t decodeEndedGeneration_ = UINT64_MAX;
    MediaTime decodeOffset_ = MediaTime::zero();  // whole loops before the frames being decoded
    std::deque<ReadyFrame> ready_;
    std::shared_ptr<VideoSink> sink_;
    bool sinkChanged_ = false;
    std::optional<ReadyFrame> shown_;  // the picture on screen, for a sink that comes later
    std::vector<std::weak_ptr<TimeObserver>> timeObservers_;  // the tokens own them
    std::vector<std::weak_ptr<EndObserver>> endObservers_;
    std::atomic<bool> looping_{false};
    std::atomic<int64_t> droppedFrames_{0};

    // The read-ahead ring of mixed sound, its own lock so the audio thread never waits on video.
    std::mutex audioMutex_;
    std::condition_variable audioWake_;
    std::vector<float> ring_;
    size_t ringRead_ = 0;
    size_t ringFrames_ = 0;
    uint64_t audioGeneration_ = 0;
    MediaTime audioSeekTarget_ = MediaTime::zero();
    bool audioEnded_ = false;
    bool audioQuit_ = false;
    bool silentAudio_ = false;  // no sound track: the clock runs on silence

    std::mutex outputControl_;

    std::thread decodeThread_;
    std::thread renderThread_;
    std::thread audioThread_;
};

}  // namespace vantro
