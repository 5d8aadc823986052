#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"

#include <utility>

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Media/Asset.h"

namespace vantro {

EffectCollectionViewModel::EffectCollectionViewModel(
    std::shared_ptr<RedactorMediator> redactorMediator)
    : redactorMediator_(std::move(redactorMediator)) {}

void EffectCollectionViewModel::bindToVideo() {
    redactorMediator_->videoAsset.bind(
        lifetime_, true, {kInitial, kNew}, [this](const std::shared_ptr<Asset>& asset, auto) {
            if (!asset)
                return;  // the old factory stays until the next video
            const Size size = asset->displaySize();
            const unsigned generation = ++generation_;
            building_ = true;
            std::weak_ptr<const void> alive = lifetime_.token();
            worker_.replace([this, alive, generation, size](const std::atomic<bool>& cancelled) {
                auto factory = std::make_shared<EffectFactory>(size.width, size.height);
                if (cancelled)
                    return;
                mainQueue().async([this, alive, generation, factory = std::move(factory)] {
                    if (!alive.expired())
                        factoryBuilt(generation, factory);
                });
            });
        });
}

void EffectCollectionViewModel::factoryBuilt(unsigned generation,
                                             std::shared_ptr<EffectFactory> factory) {
    if (generation != generation_)
        return;  // a newer video's are on their way
    effectFactory_ = std::move(factory);
    building_ = false;
    if (auto held = std::exchange(heldIndex_, std::nullopt))
        apply(*held);
}

void EffectCollectionViewModel::startApplyingEffect(int index) {
    if (building_) {
        heldIndex_ = index;
        return;
    }
    apply(index);
}

void EffectCollectionViewModel::apply(int index) {
    const auto& effects = selectableEffects();
    if (!effectFactory_ || index < 0 || index >= static_cast<int>(effects.size()))
        return;
    auto effect = effectFactory_->effectFor(effects[static_cast<size_t>(index)]);
    nowEffectApplied_ = true;
    redactorMediator_->effectApplying = effect;
}

void EffectCollectionViewModel::stopApplyingEffect() {
    heldIndex_.reset();
    if (!nowEffectApplied_)
        return;
    redactorMediator_->effectApplying = nullptr;
    nowEffectApplied_ = false;
}

}  // namespace vantro
