#include "Flows/Onboarding/LoopedVideoPlayerView.h"

#include <QPainter>

#include "Media/AudioOutputClockOnly.h"
#include "Media/PlayerSourceFile.h"

namespace vantro {

LoopedVideoPlayerView::LoopedVideoPlayerView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LoopedVideoPlayerView::~LoopedVideoPlayerView() {
    stop();
}

bool LoopedVideoPlayerView::play(const std::string& url) {
    stop();
    auto item = playerItemWithURL(url);
    if (!item)
        return false;
    // The demonstration loops are silent: a clock without a sound device keeps their time, so
    // three pages never hold three audio devices.
    PlayerParts parts = PlayerParts::defaults();
    parts.audioOutput = std::make_shared<AudioOutputClockOnly>();
    queuePlayer_ = QueuePlayer::make(item, std::move(parts));
    playerLayer_ = std::make_shared<PlayerLayer>(this, VideoGravity::resizeAspectFill);
    playbackLooper_ = PlayerLooper::make(queuePlayer_, item);
    queuePlayer_->setVideoSink(playerLayer_);
    update();
    return true;
}

void LoopedVideoPlayerView::stop() {
    if (playerLayer_)
        playerLayer_->detach();
    playbackLooper_.reset();
    queuePlayer_.reset();  // its threads end here
    playerLayer_.reset();
    update();
}

void LoopedVideoPlayerView::paintEvent(QPaintEvent*) {
    if (!playerLayer_)
        return;
    QPainter painter(this);
    playerLayer_->paint(painter, rect());
}

}  // namespace vantro
