#pragma once

#include <memory>

namespace vantro {

class RedactorMediator;

// The save screen's model: only the hub.
class SaveViewModel {
  public:
    explicit SaveViewModel(std::shared_ptr<RedactorMediator> redactorMediator)
        : redactorMediator_(std::move(redactorMediator)) {}
    const std::shared_ptr<RedactorMediator>& redactorMediator() const { return redactorMediator_; }

  private:
    std::shared_ptr<RedactorMediator> redactorMediator_;
};

}  // namespace vantro
