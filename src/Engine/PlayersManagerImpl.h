#pragma once

#include <functional>
#include <memory>

#include "Engine/PlayersManager.h"
#include "Engine/SegmentList.h"
#include "Media/MediaTime.h"
#include "Media/Player.h"

namespace vantro {

class PlayerItem;
class RedactorMediator;
class SegmentManager;

class PlayersManagerImpl final : public PlayersManager,
                                 public std::enable_shared_from_this<PlayersManagerImpl> {
  public:
    // Subscribes to isPlaying ([initial, new]), isSaved and needUpdatePlayerItem ([new]).
    // Players come from `factory` (Player::make when empty).
    static std::shared_ptr<PlayersManagerImpl> make(std::shared_ptr<RedactorMediator> mediator,
                                                    std::shared_ptr<SegmentManager> segmentManager,
                                                    PlayerFactory factory = {});
    ~PlayersManagerImpl() override;

    Observable<double>& playerProgress() override { return playerProgress_; }
    bool isNeedPlayBack() const override { return isNeedPlayBack_; }
    void setIsNeedPlayBack(bool value) override { isNeedPlayBack_ = value; }
    Observable<std::shared_ptr<Player>>& videoPlayer() override { return videoPlayer_; }
    bool isVideoLooped() const override { return isVideoLooped_; }
    void setIsVideoLooped(bool value) override { isVideoLooped_ = value; }

    double editedSeconds() const override;
    double playheadSeconds() const override;
    void seek(double progress) override;
    void scrub(double progress) override;
    void togglePlay() override;

    // The periodic report and the end-of-item notification (also driven by tests).
    void reportTime(double seconds);
    void itemDidPlayToEndTime();
    // The player failed: playback stops and the hub says why.
    void playerFailed(const std::string& why);

    // Player time for a position and back, by the slice arithmetic of the current slices.
    double seekTargetSeconds(double progress) const;
    double relativePosition(double playerSeconds) const;
    // The output the trim keeps (the player's whole item).
    OutputSpan keptOutput() const;

    static constexpr MediaTime kReportInterval{48, 600};  // 0.08 s

  private:
    void seekTo(double progress, bool nearbyFirst);
    PlayersManagerImpl(std::shared_ptr<RedactorMediator> mediator,
                       std::shared_ptr<SegmentManager> segmentManager, PlayerFactory factory);
    void subscribe();
    void install(std::shared_ptr<PlayerItem> item);
    void detach();

    Observable<double> playerProgress_{0.0};
    bool isNeedPlayBack_ = true;
    Observable<std::shared_ptr<Player>> videoPlayer_{nullptr};
    bool isVideoLooped_ = true;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<SegmentManager> segmentManager_;
    PlayerFactory factory_;
    Player::EndObserverToken endObserver_;
    Player::TimeObserverToken timeObserver_;
    Player::FailureObserverToken failureObserver_;
};

}  // namespace vantro
