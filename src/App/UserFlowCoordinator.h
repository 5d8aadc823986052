#pragma once

#include <QPointer>

#include <memory>

namespace vantro {

class PhoneWindow;
class RedactorScreen;
class UserDefaults;

// Decides what the user sees first: the white splash as the window's root, then the editor
// presented over it.
class UserFlowCoordinator {
  public:
    static constexpr const char* kWasShowedOnboardingKey = "wasShowedOnboardingKey";

    UserFlowCoordinator(PhoneWindow* window, std::shared_ptr<UserDefaults> defaults);

    void start();
    RedactorScreen* editor() const { return editor_; }

  private:
    void openEditor();

    PhoneWindow* window_;
    std::shared_ptr<UserDefaults> defaults_;
    QPointer<RedactorScreen> editor_;
};

}  // namespace vantro
