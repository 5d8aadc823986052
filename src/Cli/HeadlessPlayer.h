#pragma once

#include "Media/Player.h"

namespace vantro {

// The preview player of a renderer without a screen: it holds its item and the position it was
// sent to, and never plays in real time, so the session's own playhead is all that moves.
class HeadlessPlayer final : public Player {
  public:
    explicit HeadlessPlayer(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {}

    std::shared_ptr<PlayerItem> currentItem() const override { return item_; }
    void play() override { playing_ = true; }
    void pause() override { playing_ = false; }
    float rate() const override { return playing_ ? 1.0f : 0.0f; }
    void seek(MediaTime time) override { time_ = time; }
    void seek(MediaTime time, MediaTime, MediaTime) override { time_ = time; }
    MediaTime currentTime() const override { return time_; }
    TimeObserverToken addPeriodicTimeObserver(MediaTime, MainQueue&,
                                              std::function<void(MediaTime)>) override {
        return std::make_shared<int>(0);
    }
    void removeTimeObserver(const TimeObserverToken&) override {}
    EndObserverToken addItemDidPlayToEndObserver(std::function<void()>) override {
        return std::make_shared<int>(0);
    }
    void removeItemDidPlayToEndObserver(const EndObserverToken&) override {}
    PlayerStatus status() const override { return PlayerStatus::readyToPlay; }
    std::optional<MediaError> error() const override { return std::nullopt; }
    void setVideoSink(std::shared_ptr<VideoSink>) override {}

  private:
    std::shared_ptr<PlayerItem> item_;
    bool playing_ = false;
    MediaTime time_ = MediaTime::zero();
};

}  // namespace vantro
