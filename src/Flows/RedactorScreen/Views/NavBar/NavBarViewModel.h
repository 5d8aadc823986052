#pragma once

#include <memory>

namespace vantro {

class MediaManager;
class RedactorMediator;

// The navigation bar's actions: back (another video while editing, back to editing from the save
// screen) and save (add-only library permission, then the saving state).
class NavBarViewModel {
  public:
    NavBarViewModel(std::shared_ptr<RedactorMediator> redactorMediator,
                    std::shared_ptr<MediaManager> mediaManager);

    const std::shared_ptr<RedactorMediator>& redactorMediator() const { return redactorMediator_; }
    const std::shared_ptr<MediaManager>& mediaManager() const { return mediaManager_; }

    void goBack();
    void startSaving();

  private:
    void continueSaving(bool granted);

    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<MediaManager> mediaManager_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vantro
