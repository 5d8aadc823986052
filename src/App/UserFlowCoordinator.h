#pragma once

#include <QPointer>

#include <functional>
#include <memory>

namespace vantro {

class PhoneWindow;
class RedactorScreen;
class RemoteConfigService;
class UserDefaults;

// Decides what the user sees first: the white splash as the window's root, then the editor
// presented over it. Before the onboarding has been completed, the remote settings are fetched
// first (the splash stays until they answer) and the onboarding pager is presented over the
// editor.
class UserFlowCoordinator {
  public:
    static constexpr const char* kWasShowedOnboardingKey = "wasShowedOnboardingKey";
    using EditorReady = std::function<void(RedactorScreen*)>;

    // With the shared remote settings service.
    UserFlowCoordinator(PhoneWindow* window, std::shared_ptr<UserDefaults> defaults);
    UserFlowCoordinator(PhoneWindow* window, std::shared_ptr<UserDefaults> defaults,
                        RemoteConfigService& remoteConfigService);

    // Runs once the editor exists: at once on a later launch, after the remote fetch on the first.
    void setEditorReady(EditorReady ready) { editorReady_ = std::move(ready); }
    void start();
    // The editor, once it is made (null while the first launch's fetch is pending).
    RedactorScreen* editor() const { return editor_; }

  private:
    void openEditor();
    void openEditorUnderOnboarding();

    PhoneWindow* window_;
    std::shared_ptr<UserDefaults> defaults_;
    RemoteConfigService& remoteConfigService_;
    QPointer<RedactorScreen> editor_;
    EditorReady editorReady_;
    // The coordinator may go before the fetch answers; the flow then goes on without it.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace vantro
