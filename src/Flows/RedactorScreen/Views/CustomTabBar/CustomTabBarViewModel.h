/*
 * Carries the shared mediator that the tab bar reads and writes.
 */
#pragma once

#include <memory>

namespace vantro {

class RedactorMediator;

struct CustomTabBarViewModel {
    std::shared_ptr<RedactorMediator> redactorMediator;
};

}  // namespace vantro
