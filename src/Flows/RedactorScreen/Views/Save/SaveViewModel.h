#pragma once

#include <memory>

namespace vantro {

class DesktopFiles;
class RedactorMediator;

// The save screen's model: the hub, and the desktop that shows and plays the saved movie (none:
// the session bus and the desktop's default applications).
class SaveViewModel {
  public:
    explicit SaveViewModel(std::shared_ptr<RedactorMediator> redactorMediator,
                           std::shared_ptr<DesktopFiles> desktopFiles = nullptr)
        : redactorMediator_(std::move(redactorMediator)), desktopFiles_(std::move(desktopFiles)) {}
    const std::shared_ptr<RedactorMediator>& redactorMediator() const { return redactorMediator_; }
    const std::shared_ptr<DesktopFiles>& desktopFiles() const { return desktopFiles_; }

  private:
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<DesktopFiles> desktopFiles_;
};

}  // namespace vantro
