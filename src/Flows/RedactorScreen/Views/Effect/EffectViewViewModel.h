/*
 * Carries the shared mediator that EffectView passes to its tile row's model.
 */
#pragma once

#include <memory>

namespace vantro {

class RedactorMediator;

struct EffectViewViewModel {
    std::shared_ptr<RedactorMediator> redactorMediator;
};

}  // namespace vantro
