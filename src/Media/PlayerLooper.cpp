/*
 * Switches looping on for a queue player while this object lives, and off when it is destroyed.
 */
#include "Media/PlayerLooper.h"

namespace vantro {

std::shared_ptr<PlayerLooper> PlayerLooper::make(std::shared_ptr<QueuePlayer> player,
                                                 std::shared_ptr<PlayerItem> templateItem) {
    // The constructor uses the player unchecked, so null arguments are turned away here.
    if (!player || !templateItem)
        return nullptr;
    return std::make_shared<PlayerLooper>(std::move(player), std::move(templateItem));
}

PlayerLooper::PlayerLooper(std::shared_ptr<QueuePlayer> player,
                           std::shared_ptr<PlayerItem> templateItem)
    : player_(player) {
    player->replaceCurrentItem(std::move(templateItem));
    player->setLooping(true);
}

PlayerLooper::~PlayerLooper() {
    disableLooping();
}

void PlayerLooper::disableLooping() {
    // The player is held weakly, so the looper does not keep it alive, and nothing happens once it
    // is gone.
    if (auto player = player_.lock())
        player->setLooping(false);
}

}  // namespace vantro
