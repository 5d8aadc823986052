#include "Effects/EffectFactory.h"

namespace vantro {

EffectFactory::EffectFactory(double width, double height) {
    for (const EffectRow& row : effectTable())
        effects_[static_cast<size_t>(row.effect)] = row.make(width, height);
}

std::shared_ptr<EffectType> EffectFactory::effectFor(Effect effect) const {
    const auto index = static_cast<size_t>(effect);
    return index < effects_.size() ? effects_[index] : effects_[0];
}

}  // namespace vantro
