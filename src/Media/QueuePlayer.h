#pragma once

#include <memory>

#include "Media/Player.h"
#include "Media/PlayerImpl.h"

namespace vantro {

// The platform's queue player, holding one item at a time; a PlayerLooper repeats that item
// without a gap. Main thread, as Player.
class QueuePlayer final : public Player {
  public:
    static std::shared_ptr<QueuePlayer> make(std::shared_ptr<PlayerItem> item);
    // With chosen parts (tests).
    static std::shared_ptr<QueuePlayer> make(std::shared_ptr<PlayerItem> item, PlayerParts parts);
    QueuePlayer(std::shared_ptr<PlayerItem> item, PlayerParts parts);

    std::shared_ptr<PlayerItem> currentItem() const override { return player_->currentItem(); }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    float rate() const override { return player_->rate(); }
    void seek(MediaTime time) override { player_->seek(time); }
    void seek(MediaTime time, MediaTime before, MediaTime after) override {
        player_->seek(time, before, after);
    }
    MediaTime currentTime() const override { return player_->currentTime(); }
    TimeObserverToken addPeriodicTimeObserver(MediaTime interval, MainQueue& queue,
                                              std::function<void(MediaTime)> block) override {
        return player_->addPeriodicTimeObserver(interval, queue, std::move(block));
    }
    void removeTimeObserver(const TimeObserverToken& token) override {
        player_->removeTimeObserver(token);
    }
    EndObserverToken addItemDidPlayToEndObserver(std::function<void()> block) override {
        return player_->addItemDidPlayToEndObserver(std::move(block));
    }
    void removeItemDidPlayToEndObserver(const EndObserverToken& token) override {
        player_->removeItemDidPlayToEndObserver(token);
    }
    PlayerStatus status() const override { return player_->status(); }
    std::optional<MediaError> error() const override { return player_->error(); }
    void setVideoSink(std::shared_ptr<VideoSink> sink) override;

    // Puts another item in place of the current one, keeping the sink and the rate. Observers
    // of the old item end with it.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
    // Used by PlayerLooper.
    void setLooping(bool looping);
    bool isLooping() const { return looping_; }
    int64_t droppedFrameCount() const { return player_->droppedFrameCount(); }

  private:
    PlayerParts parts_;
    std::shared_ptr<PlayerImpl> player_;
    std::shared_ptr<VideoSink> sink_;
    bool looping_ = false;
};

}  // namespace vantro
