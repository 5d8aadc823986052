#pragma once

// Stand-ins for the media layer's player and for effects, for engine unit tests.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Effects/EffectType.h"
#include "Media/Player.h"

namespace vantro::testing {

// Remembers what the manager asked of it; the test fires the time and end observers.
class FakePlayer final : public Player {
  public:
    explicit FakePlayer(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {}

    struct Seek {
        MediaTime time;
        bool exact;
    };

    std::shared_ptr<PlayerItem> currentItem() const override { return item_; }
    void play() override {
        playing = true;
        ++plays;
    }
    void pause() override {
        playing = false;
        ++pauses;
    }
    float rate() const override { return playing && !failed ? 1.0f : 0.0f; }
    void seek(MediaTime time) override { seeks.push_back({time, false}); }
    void seek(MediaTime time, MediaTime before, MediaTime after) override {
        seeks.push_back({time, before == MediaTime::zero() && after == MediaTime::zero()});
    }
    MediaTime currentTime() const override { return MediaTime::zero(); }
    TimeObserverToken addPeriodicTimeObserver(MediaTime interval, MainQueue&,
                                              std::function<void(MediaTime)> block) override {
        observerInterval = interval;
        timeBlock = std::move(block);
        auto token = std::make_shared<int>(1);
        timeToken = token;
        return token;
    }
    void removeTimeObserver(const TimeObserverToken&) override { timeBlock = nullptr; }
    EndObserverToken addItemDidPlayToEndObserver(std::function<void()> block) override {
        endBlock = std::move(block);
        return std::make_shared<int>(2);
    }
    void removeItemDidPlayToEndObserver(const EndObserverToken&) override { endBlock = nullptr; }
    PlayerStatus status() const override {
        return failed ? PlayerStatus::failed : PlayerStatus::readyToPlay;
    }
    std::optional<MediaError> error() const override {
        return failed ? std::optional<MediaError>(MediaError("broken")) : std::nullopt;
    }
    void setVideoSink(std::shared_ptr<VideoSink>) override {}
    FailureObserverToken addFailureObserver(std::function<void(const MediaError&)> block) override {
        failureBlock = std::move(block);
        auto token = std::make_shared<int>(3);
        failureToken = token;
        return token;
    }

    // Fails as the real player does: stopped, then the observer told (on the main queue).
    void fail(const std::string& why) {
        failed = true;
        playing = false;
        if (failureBlock && !failureToken.expired())
            failureBlock(MediaError(why));
    }
    void fireTime(double seconds) {
        if (timeBlock && !timeToken.expired())
            timeBlock(MediaTime::makeWithSeconds(seconds, 600));
    }
    void fireEnd() {
        if (endBlock)
            endBlock();
    }

    std::shared_ptr<PlayerItem> item_;
    bool playing = false;
    bool failed = false;
    int plays = 0, pauses = 0;
    std::vector<Seek> seeks;
    MediaTime observerInterval;
    std::function<void(MediaTime)> timeBlock;
    std::weak_ptr<void> timeToken;
    std::function<void()> endBlock;
    std::function<void(const MediaError&)> failureBlock;
    std::weak_ptr<void> failureToken;
};

// Collects the players a manager creates.
struct FakePlayerFactory {
    // Shared because the function made below captures it by value; the list then stays valid even
    // if the factory is gone before the manager.
    std::shared_ptr<std::vector<std::shared_ptr<FakePlayer>>> made =
        std::make_shared<std::vector<std::shared_ptr<FakePlayer>>>();
    std::function<std::shared_ptr<Player>(std::shared_ptr<PlayerItem>)> function() const {
        auto list = made;
        return [list](std::shared_ptr<PlayerItem> item) {
            auto player = std::make_shared<FakePlayer>(std::move(item));
            list->push_back(player);
            return player;
        };
    }
    // Needs at least one player made, since back() on an empty vector is undefined.
    FakePlayer& last() const { return *made->back(); }
};

// An effect that counts the frames it filtered and passes them through.
class CountingEffect final : public EffectType {
  public:
    CountingEffect() : EffectType(320, 180) {}
    Image apply(const Image& image, double time) const override {
        ++calls;
        lastTime = time;
        return image;
    }
    // Mutable because apply is const, atomic so that calls from another thread can be counted.
    mutable std::atomic<int> calls{0};
    mutable std::atomic<double> lastTime{-1};
};

}  // namespace vantro::testing
