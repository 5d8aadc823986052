#pragma once

#include <memory>
#include <vector>

#include "Engine/EffectState.h"
#include "Engine/EffectStatePlayer.h"
#include "Engine/SpeedState.h"
#include "Engine/SpeedStatePlayer.h"

namespace vantro {

class RedactorMediator;

// The two undo histories (speed and effect), each a stack of snapshots with the first one, taken
// when the video was loaded, never popped. Publishes the enabled flags and the snapshot to return
// to through the hub. Main thread.
class UndoManager : public std::enable_shared_from_this<UndoManager> {
  public:
    // Creates the recorders and subscribes to the hub's videoAsset.
    static std::shared_ptr<UndoManager> make(std::shared_ptr<RedactorMediator> redactorMediator);
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    const std::shared_ptr<SpeedStatePlayer>& speedStatePlayer() const { return speedStatePlayer_; }
    const std::shared_ptr<EffectStatePlayer>& effectStatePlayer() const {
        return effectStatePlayer_;
    }
    const std::vector<std::shared_ptr<const SpeedState>>& speedStates() const {
        return speedStates_;
    }
    const std::vector<std::shared_ptr<const EffectState>>& effectStates() const {
        return effectStates_;
    }

    void undoSpeed();
    void undoEffect();

  private:
    explicit UndoManager(std::shared_ptr<RedactorMediator> redactorMediator);
    void subscribe();
    void updateEnabledFlags();

    std::shared_ptr<SpeedStatePlayer> speedStatePlayer_;
    std::shared_ptr<EffectStatePlayer> effectStatePlayer_;
    std::vector<std::shared_ptr<const SpeedState>> speedStates_;
    std::vector<std::shared_ptr<const EffectState>> effectStates_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
};

}  // namespace vantro
