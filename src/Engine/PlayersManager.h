#pragma once

#include <functional>
#include <memory>

#include "Core/Observable.h"

namespace vantro {

class Player;
class PlayerItem;

// Owns the preview player: installs every published item on a new player, plays and pauses as
// the hub says, reports the position as a fraction 0...1 of the source video and seeks to such
// positions exactly. Main thread.
class PlayersManager {
  public:
    // Where the manager's players come from (the editor's own player, or a headless one).
    using PlayerFactory = std::function<std::shared_ptr<Player>(std::shared_ptr<PlayerItem>)>;
    virtual ~PlayersManager() = default;

    virtual Observable<double>& playerProgress() = 0;
    virtual bool isNeedPlayBack() const = 0;
    virtual void setIsNeedPlayBack(bool value) = 0;
    virtual Observable<std::shared_ptr<Player>>& videoPlayer() = 0;
    virtual bool isVideoLooped() const = 0;
    virtual void setIsVideoLooped(bool value) = 0;

    // The edited video's length and the playhead's time in it, in seconds of output (after the
    // speeds and the trim); 0 without a video.
    virtual double editedSeconds() const = 0;
    virtual double playheadSeconds() const = 0;

    virtual void seek(double progress) = 0;
    // A seek while the playhead is dragged: a nearby picture may show at once, the exact frame
    // follows (a later call drops what an earlier one still waits for).
    virtual void scrub(double progress) { seek(progress); }
    virtual void togglePlay() = 0;
};

}  // namespace vantro
