#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "Flows/Onboarding/PlayerLayer.h"
#include "Media/PlayerLooper.h"
#include "Media/QueuePlayer.h"

namespace vantro {

// A video that fills the view (aspect fill) and repeats without end: the media layer's queue
// player with a looper over one file. Playback starts when asked (play on the queue player).
class LoopedVideoPlayerView final : public QWidget {
    Q_OBJECT
  public:
    explicit LoopedVideoPlayerView(QWidget* parent = nullptr);
    ~LoopedVideoPlayerView() override;

    // Prepares the loop of the file at URL (a path); paused. False, and no video, when the file
    // cannot be played.
    bool play(const std::string& url);
    void stop();

    const std::shared_ptr<QueuePlayer>& queuePlayer() const { return queuePlayer_; }
    const std::shared_ptr<PlayerLayer>& playerLayer() const { return playerLayer_; }
    const std::shared_ptr<PlayerLooper>& playbackLooper() const { return playbackLooper_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::shared_ptr<QueuePlayer> queuePlayer_;
    std::shared_ptr<PlayerLayer> playerLayer_;
    std::shared_ptr<PlayerLooper> playbackLooper_;
};

}  // namespace vantro
