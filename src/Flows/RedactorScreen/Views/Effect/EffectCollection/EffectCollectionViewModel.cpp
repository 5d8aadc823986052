#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"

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
            // Building the effects takes about a tenth of a second of the main thread; done just
            // after the load (or at the first hold, if that comes sooner), the video's first
            // picture and its thumbnails are not held up by it.
            pendingSize_ = asset->displaySize();
            const unsigned generation = ++generation_;
            std::weak_ptr<const void> alive = lifetime_.token();
            mainQueue().asyncAfter(kFactoryDelaySeconds, [this, alive, generation] {
                if (!alive.expired() && generation == generation_)
                    buildPendingFactory();
            });
        });
}

void EffectCollectionViewModel::buildPendingFactory() {
    if (!pendingSize_)
        return;
    effectFactory_ = std::make_shared<EffectFactory>(pendingSize_->width, pendingSize_->height);
    pendingSize_.reset();
}

const std::shared_ptr<EffectFactory>& EffectCollectionViewModel::effectFactory() {
    buildPendingFactory();
    return effectFactory_;
}

void EffectCollectionViewModel::startApplyingEffect(int index) {
    const auto& effects = selectableEffects();
    buildPendingFactory();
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
