/*
 * Keeps a speed and an effect history as separate stacks. The recorders push finished snapshots
 * through callbacks, and an undo pops one and publishes the snapshot beneath it to the mediator.
 * Each change to a stack is followed by a refresh of the enabled flags.
 */
#include "Engine/UndoManager.h"

#include "Core/RedactorMediator.h"
#include "Engine/EffectStatePlayerImpl.h"
#include "Engine/SpeedStatePlayerImpl.h"

namespace vantro {

std::shared_ptr<UndoManager> UndoManager::make(std::shared_ptr<RedactorMediator> redactorMediator) {
    std::shared_ptr<UndoManager> manager(new UndoManager(std::move(redactorMediator)));
    // Needs the owning shared_ptr made above, since it calls shared_from_this().
    manager->subscribe();
    return manager;
}

UndoManager::UndoManager(std::shared_ptr<RedactorMediator> redactorMediator)
    : speedStatePlayer_(std::make_shared<SpeedStatePlayerImpl>()),
      effectStatePlayer_(std::make_shared<EffectStatePlayerImpl>()),
      redactorMediator_(std::move(redactorMediator)) {}

void UndoManager::subscribe() {
    std::weak_ptr<UndoManager> weak = weak_from_this();
    // The manager owns the recorders, so a strong capture here would keep both alive for good.
    speedStatePlayer_->setAddToUndoManager([weak](const SpeedState& state) {
        if (auto self = weak.lock()) {
            self->speedStates_.push_back(std::make_shared<const SpeedState>(state));
            self->updateEnabledFlags();
        }
    });
    effectStatePlayer_->setAddToUndoManager([weak](const EffectState& state) {
        if (auto self = weak.lock()) {
            self->effectStates_.push_back(std::make_shared<const EffectState>(state));
            self->updateEnabledFlags();
        }
    });
    redactorMediator_->videoAsset.bind(shared_from_this(), true, {kNew},
                                       [weak](const std::shared_ptr<Asset>& asset, auto) {
                                           auto self = weak.lock();
                                           // Only the removal of the video empties the histories;
                                           // a non-null asset leaves them alone.
                                           if (!self || asset)
                                               return;
                                           self->speedStates_.clear();
                                           self->effectStates_.clear();
                                           self->updateEnabledFlags();
                                       });
}

void UndoManager::updateEnabledFlags() {
    // The bottom snapshot is the state to return to, so undo needs at least two entries.
    redactorMediator_->isSpeedUndoEnabled = speedStates_.size() > 1;
    redactorMediator_->isEffectUndoEnabled = effectStates_.size() > 1;
}

void UndoManager::undoSpeed() {
    if (speedStates_.size() < 2)
        return;
    // The top entry is the state now shown. With A, B, C on the stack, C is dropped and B is
    // published, and B stays as the new top.
    speedStates_.pop_back();
    redactorMediator_->needUndoSpeedToState = speedStates_.back();
    updateEnabledFlags();
}

void UndoManager::undoEffect() {
    if (effectStates_.size() < 2)
        return;
    effectStates_.pop_back();
    redactorMediator_->needUndoEffectToState = effectStates_.back();
    updateEnabledFlags();
}

}  // namespace vantro
