/*
 * Wraps a PlayerImpl bound to one item, so changing the item means building a new one. Parts, sink
 * and looping are also kept here, to be handed to each successor.
 */
#include "Media/QueuePlayer.h"

namespace vantro {

std::shared_ptr<QueuePlayer> QueuePlayer::make(std::shared_ptr<PlayerItem> item) {
    return make(std::move(item), PlayerParts::defaults());
}

std::shared_ptr<QueuePlayer> QueuePlayer::make(std::shared_ptr<PlayerItem> item,
                                               PlayerParts parts) {
    if (!item)
        return nullptr;
    return std::make_shared<QueuePlayer>(std::move(item), std::move(parts));
}

// parts_ is declared before player_, so the copy is made before the argument is moved away.
QueuePlayer::QueuePlayer(std::shared_ptr<PlayerItem> item, PlayerParts parts)
    : parts_(parts), player_(std::make_shared<PlayerImpl>(std::move(item), std::move(parts))) {}

void QueuePlayer::setVideoSink(std::shared_ptr<VideoSink> sink) {
    sink_ = sink;
    player_->setVideoSink(std::move(sink));
}

void QueuePlayer::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    // For null or the same item, playback goes on undisturbed.
    if (!item || item == player_->currentItem())
        return;
    // Read now, because the old player is gone after the reset.
    const bool playing = player_->rate() > 0;
    player_.reset();  // its threads end and its output is released before the next one starts
    // The constructor consumes its parts, so it gets a copy and parts_ stays for the next change.
    PlayerParts parts = parts_;
    player_ = std::make_shared<PlayerImpl>(std::move(item), std::move(parts));
    // Looping and sink are set before play(), so they hold from the first frame.
    player_->setLooping(looping_);
    player_->setVideoSink(sink_);
    if (playing)
        player_->play();
}

void QueuePlayer::setLooping(bool looping) {
    looping_ = looping;
    player_->setLooping(looping);
}

}  // namespace vantro
