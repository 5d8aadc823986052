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
// when the video was loaded, never popped, and beside each a redo stack of the snapshots undone
// since the tool's last stroke. Publishes the enabled flags and the snapshot to return to through
// the hub (an undo and a redo both restore through needUndo…ToState). Main thread.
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

    // Undone snapshots, the next one to redo last.
    const std::vector<std::shared_ptr<const SpeedState>>& speedRedoStates() const {
        return speedRedoStates_;
    }
    const std::vector<std::shared_ptr<const EffectState>>& effectRedoStates() const {
        return effectRedoStates_;
    }

    void undoSpeed();
    void undoEffect();
    void redoSpeed();
    void redoEffect();

    // Puts back both histories of a kept session (each history needs its first snapshot; an
    // empty one keeps the history there is). The slices are the caller's to restore.
    void restoreHistories(std::vector<std::shared_ptr<const SpeedState>> speedStates,
                          std::vector<std::shared_ptr<const SpeedState>> speedRedoStates,
                          std::vector<std::shared_ptr<const EffectState>> effectStates,
                          std::vector<std::shared_ptr<const EffectState>> effectRedoStates);

  private:
    explicit UndoManager(std::shared_ptr<RedactorMediator> redactorMediator);
    void subscribe();
    void updateEnabledFlags();

    std::shared_ptr<SpeedStatePlayer> speedStatePlayer_;
    std::shared_ptr<EffectStatePlayer> effectStatePlayer_;
    std::vector<std::shared_ptr<const SpeedState>> speedStates_;
    std::vector<std::shared_ptr<const EffectState>> effectStates_;
    std::vector<std::shared_ptr<const SpeedState>> speedRedoStates_;
    std::vector<std::shared_ptr<const EffectState>> effectRedoStates_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
};

}  // namespace vantro
