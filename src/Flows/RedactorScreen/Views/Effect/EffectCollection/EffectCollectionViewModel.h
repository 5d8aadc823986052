#pragma once

#include <memory>
#include <optional>

#include "Imaging/Geometry.h"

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
    // The current video's effects (built now if they are still to come).
    const std::shared_ptr<EffectFactory>& effectFactory();
    bool nowEffectApplied() const { return nowEffectApplied_; }

    static constexpr double kFactoryDelaySeconds = 1.5;

  private:
    void buildPendingFactory();

    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<EffectFactory> effectFactory_;
    bool nowEffectApplied_ = false;
    std::optional<Size> pendingSize_;  // a loaded video whose effects are still to be built
    unsigned generation_ = 0;
    Lifetime lifetime_;
};

}  // namespace vantro
