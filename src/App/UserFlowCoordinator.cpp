#include "App/UserFlowCoordinator.h"

#include "App/ControllersFactory.h"
#include "App/PhoneWindow.h"
#include "App/SplashViewController.h"
#include "Core/UserDefaults.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"

namespace vantro {

UserFlowCoordinator::UserFlowCoordinator(PhoneWindow* window,
                                         std::shared_ptr<UserDefaults> defaults)
    : window_(window), defaults_(std::move(defaults)) {}

void UserFlowCoordinator::start() {
    window_->setRootViewController(new SplashViewController);
    window_->show();
    window_->activateWindow();
    const bool wasShowedOnboarding = defaults_ && defaults_->boolForKey(kWasShowedOnboardingKey);
    if (wasShowedOnboarding) {
        openEditor();
        return;
    }
    // A launch before the onboarding was completed: this build has no onboarding pages or remote
    // settings yet, so it opens the editor as a later launch does.
    openEditor();
}

void UserFlowCoordinator::openEditor() {
    if (!window_->rootViewController())
        return;
    RedactorScreen* editor = ControllersFactory::makeRedactorScreen(defaults_);
    editor_ = editor;
    editor->hide();
    editor->loadViewIfNeeded();
    QPointer<RedactorScreen> shown(editor);
    window_->present(editor, [shown] {
        if (shown) {
            shown->show();
            shown->setFocus();
        }
    });
}

}  // namespace vantro
