#pragma once

#include <memory>

#include "Core/Lifetime.h"

namespace vantro {

class EffectFactory;
class RedactorMediator;

// Publishes the held tile's effect in the hub's effectApplying and withdraws it when the hold
// ends. Owns the session's effect factory, rebuilt for each loaded video. Main thread.
class EffectCollectionViewModel {
  public:
    explicit EffectCollectionViewModel(std::shared_ptr<RedactorMediator> redactorMediator);

    // Binds to the hub's videoAsset (at once and on change).
    void bindToVideo();
    void startApplyingEffect(int index);
    void stopApplyingEffect();

    const std::shared_ptr<RedactorMediator>& redactorMediator() const { return redactorMediator_; }
    const std::shared_ptr<EffectFactory>& effectFactory() const { return effectFactory_; }
    bool nowEffectApplied() const { return nowEffectApplied_; }

  private:
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<EffectFactory> effectFactory_;
    bool nowEffectApplied_ = false;
    Lifetime lifetime_;
};

}  // namespace vantro
