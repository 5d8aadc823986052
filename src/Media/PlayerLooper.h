#pragma once

#include <memory>

#include "Media/PlayerItem.h"
#include "Media/QueuePlayer.h"

namespace vantro {

// Plays the template item on the queue player over and over, end joined to start without a gap,
// for as long as the looper lives. Main thread.
class PlayerLooper {
  public:
    static std::shared_ptr<PlayerLooper> make(std::shared_ptr<QueuePlayer> player,
                                              std::shared_ptr<PlayerItem> templateItem);
    PlayerLooper(std::shared_ptr<QueuePlayer> player, std::shared_ptr<PlayerItem> templateItem);
    ~PlayerLooper();
    PlayerLooper(const PlayerLooper&) = delete;
    PlayerLooper& operator=(const PlayerLooper&) = delete;

    // The item then plays to its end once more and stops there.
    void disableLooping();

  private:
    std::weak_ptr<QueuePlayer> player_;
};

}  // namespace vantro
