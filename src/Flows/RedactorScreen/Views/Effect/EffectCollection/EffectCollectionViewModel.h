#pragma once

#include <memory>
#include <optional>

#include "Imaging/Geometry.h"

#include "Core/LatestWorker.h"
#include "Core/Lifetime.h"

namespace vantro {

class EffectFactory;
class RedactorMediator;

// Publishes the held tile's effect in the hub's effectApplying and withdraws it when the hold
// ends. Owns the session's effect factory, rebuilt for each loaded video on a worker thread (it
// takes a tenth of a second at 1080p) and handed over on the main queue. Main thread.
class EffectCollectionViewModel {
  public:
    explicit EffectCollectionViewModel(std::shared_ptr<RedactorMediator> redactorMediator);

    // Binds to the hub's videoAsset (at once and on change).
    void bindToVideo();
    void startApplyingEffect(int index);
    void stopApplyingEffect();

    const std::shared_ptr<RedactorMediator>& redactorMediator() const { return redactorMediator_; }
    // The current video's effects; null until the first video's have been built.
    const std::shared_ptr<EffectFactory>& effectFactory() const { return effectFactory_; }
    bool nowEffectApplied() const { return nowEffectApplied_; }

  private:
    void factoryBuilt(unsigned generation, std::shared_ptr<EffectFactory> factory);
    void apply(int index);

    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<EffectFactory> effectFactory_;
    bool nowEffectApplied_ = false;
    // A tile held while its video's effects are still being built: applied once they arrive.
    std::optional<int> heldIndex_;
    bool building_ = false;
    unsigned generation_ = 0;
    Lifetime lifetime_;
    // Last, so that it ends first.
    LatestWorker worker_{"effects"};
};

}  // namespace vantro
