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
    speedStatePlayer_->setAddToUndoManager([weak](const SpeedState& state) {
        if (auto self = weak.lock()) {
            // Each speed snapshot keeps the trim that stood when it was taken.
            SpeedState stamped = state;
            stamped.trim = self->redactorMediator_->trim.value();
            self->speedStates_.push_back(std::make_shared<const SpeedState>(std::move(stamped)));
            self->speedRedoStates_.clear();  // a new stroke starts a new branch
            self->updateEnabledFlags();
        }
    });
    effectStatePlayer_->setAddToUndoManager([weak](const EffectState& state) {
        if (auto self = weak.lock()) {
            self->effectStates_.push_back(std::make_shared<const EffectState>(state));
            self->effectRedoStates_.clear();
            self->updateEnabledFlags();
        }
    });
    redactorMediator_->videoAsset.bind(shared_from_this(), true, {kNew},
                                       [weak](const std::shared_ptr<Asset>& asset, auto) {
                                           auto self = weak.lock();
                                           if (!self || asset)
                                               return;
                                           self->speedStates_.clear();
                                           self->effectStates_.clear();
                                           self->speedRedoStates_.clear();
                                           self->effectRedoStates_.clear();
                                           self->updateEnabledFlags();
                                       });
}

void UndoManager::updateEnabledFlags() {
    redactorMediator_->isSpeedUndoEnabled = speedStates_.size() > 1;
    redactorMediator_->isEffectUndoEnabled = effectStates_.size() > 1;
    redactorMediator_->isSpeedRedoEnabled = !speedRedoStates_.empty();
    redactorMediator_->isEffectRedoEnabled = !effectRedoStates_.empty();
}

void UndoManager::undoSpeed() {
    if (speedStates_.size() < 2)
        return;
    speedRedoStates_.push_back(speedStates_.back());
    speedStates_.pop_back();
    redactorMediator_->needUndoSpeedToState = speedStates_.back();
    updateEnabledFlags();
}

void UndoManager::undoEffect() {
    if (effectStates_.size() < 2)
        return;
    effectRedoStates_.push_back(effectStates_.back());
    effectStates_.pop_back();
    redactorMediator_->needUndoEffectToState = effectStates_.back();
    updateEnabledFlags();
}

void UndoManager::redoSpeed() {
    if (speedRedoStates_.empty() || speedStates_.empty())
        return;
    speedStates_.push_back(speedRedoStates_.back());
    speedRedoStates_.pop_back();
    redactorMediator_->needUndoSpeedToState = speedStates_.back();
    updateEnabledFlags();
}

void UndoManager::redoEffect() {
    if (effectRedoStates_.empty() || effectStates_.empty())
        return;
    effectStates_.push_back(effectRedoStates_.back());
    effectRedoStates_.pop_back();
    redactorMediator_->needUndoEffectToState = effectStates_.back();
    updateEnabledFlags();
}

void UndoManager::restoreHistories(
    std::vector<std::shared_ptr<const SpeedState>> speedStates,
    std::vector<std::shared_ptr<const SpeedState>> speedRedoStates,
    std::vector<std::shared_ptr<const EffectState>> effectStates,
    std::vector<std::shared_ptr<const EffectState>> effectRedoStates) {
    if (!speedStates.empty()) {
        speedStates_ = std::move(speedStates);
        speedRedoStates_ = std::move(speedRedoStates);
    }
    if (!effectStates.empty()) {
        effectStates_ = std::move(effectStates);
        effectRedoStates_ = std::move(effectRedoStates);
    }
    updateEnabledFlags();
}

}  // namespace vantro
