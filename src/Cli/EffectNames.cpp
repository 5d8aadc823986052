#include "Cli/EffectNames.h"

#include "Effects/EffectFactory.h"

namespace vantro {

const std::vector<std::string>& effectCaseNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (Effect effect : allCases())
            out.push_back(caseName(effect));
        return out;
    }();
    return names;
}

EffectShelf::EffectShelf(Size frameSize)
    : factory_(std::make_shared<EffectFactory>(frameSize.width, frameSize.height)) {}

std::shared_ptr<EffectType> EffectShelf::effect(Effect kind) const {
    return factory_->effectFor(kind);
}

}  // namespace vantro
