#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"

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
            effectFactory_ = std::make_shared<EffectFactory>(size.width, size.height);
        });
}

void EffectCollectionViewModel::startApplyingEffect(int index) {
    const auto& effects = selectableEffects();
    if (!effectFactory_ || index < 0 || index >= static_cast<int>(effects.size()))
        return;
    auto effect = effectFactory_->effectFor(effects[static_cast<size_t>(index)]);
    nowEffectApplied_ = true;
    redactorMediator_->effectApplying = effect;
}

void EffectCollectionViewModel::stopApplyingEffect() {
    if (!nowEffectApplied_)
        return;
    redactorMediator_->effectApplying = nullptr;
    nowEffectApplied_ = false;
}

}  // namespace vantro
