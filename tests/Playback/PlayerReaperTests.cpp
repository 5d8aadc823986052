#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Media/Player.h"
#include "Media/PlayerReaper.h"

// A player's end is handed to the reaper: whoever lets go of the last reference goes on at once.

namespace vantro {
namespace {

// A player whose end waits until the test opens the gate, and says on which thread it ended.
class GatedPlayer final : public Player {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        bool ended = false;
        std::string endedOn;
    };
    explicit GatedPlayer(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    ~GatedPlayer() override {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::unique_lock lock(gate_->mutex);
        // Bounded, so that a player ended on the releasing thread fails the test instead of
        // hanging it.
        gate_->changed.wait_for(lock, std::chrono::seconds(5), [&] { return gate_->open; });
        gate_->ended = true;
        gate_->endedOn = name;
        gate_->changed.notify_all();
    }

    std::shared_ptr<PlayerItem> currentItem() const override { return nullptr; }
    void play() override {}
    void pause() override {}
    float rate() const override { return 0; }
    void seek(MediaTime) override {}
    void seek(MediaTime, MediaTime, MediaTime) override {}
    MediaTime currentTime() const override { return MediaTime::zero(); }
    TimeObserverToken addPeriodicTimeObserver(MediaTime, MainQueue&,
                                              std::function<void(MediaTime)>) override {
        return nullptr;
    }
    void removeTimeObserver(const TimeObserverToken&) override {}
    EndObserverToken addItemDidPlayToEndObserver(std::function<void()>) override { return nullptr; }
    void removeItemDidPlayToEndObserver(const EndObserverToken&) override {}
    PlayerStatus status() const override { return PlayerStatus::readyToPlay; }
    std::optional<MediaError> error() const override { return std::nullopt; }
    void setVideoSink(std::shared_ptr<VideoSink>) override {}

  private:
    std::shared_ptr<Gate> gate_;
};

TEST(PlayerReaper, TheLastReleaseReturnsBeforeThePlayerHasEndedOnTheReapersThread) {
    const int kPlayers = 3;
    std::vector<std::shared_ptr<GatedPlayer::Gate>> gates;
    for (int i = 0; i < kPlayers; ++i) {
        auto gate = std::make_shared<GatedPlayer::Gate>();
        gates.push_back(gate);
        std::shared_ptr<Player> player = PlayerReaper::adopt(std::make_unique<GatedPlayer>(gate));
        std::shared_ptr<Player> other = player;
        player.reset();
        other.reset();  // the last reference: with the gate shut, only another thread can end it
        std::lock_guard lock(gate->mutex);
        EXPECT_FALSE(gate->ended);
    }
    for (auto& gate : gates) {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    }
    PlayerReaper::shared().finish();
    for (auto& gate : gates) {
        std::lock_guard lock(gate->mutex);
        EXPECT_TRUE(gate->ended) << "finish() returns once every player handed over has ended";
        EXPECT_EQ(gate->endedOn, "player reaper");
    }
}

}  // namespace
}  // namespace vantro
