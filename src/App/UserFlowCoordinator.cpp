/*
 * Brings up the first screens: a splash as the window's root, then either the editor alone or the
 * editor with the onboarding, depending on a flag in the defaults. The plain path runs at once in
 * the caller's turn. The onboarding path hands a set of steps to the launch helper together with
 * the remote configuration; those steps hold their own references, so they can run after the
 * coordinator has been destroyed.
 */
#include "App/UserFlowCoordinator.h"

#include "App/ControllersFactory.h"
#include "App/OnboardingLaunch.h"
#include "App/PhoneWindow.h"
#include "App/RemoteConfigService.h"
#include "App/SplashViewController.h"
#include "Core/MainQueue.h"
#include "Core/UserDefaults.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"

namespace vantro {

UserFlowCoordinator::UserFlowCoordinator(PhoneWindow* window,
                                         std::shared_ptr<UserDefaults> defaults)
    : UserFlowCoordinator(window, std::move(defaults), RemoteConfigService::shared()) {}

UserFlowCoordinator::UserFlowCoordinator(PhoneWindow* window,
                                         std::shared_ptr<UserDefaults> defaults,
                                         RemoteConfigService& remoteConfigService)
    : window_(window), defaults_(std::move(defaults)), remoteConfigService_(remoteConfigService) {}

// The splash has to be the root before either path runs, because both refuse to make an editor for
// a window without one. Missing defaults count as onboarding not yet shown.
void UserFlowCoordinator::start() {
    window_->setRootViewController(new SplashViewController);
    window_->show();
    window_->activateWindow();
    const bool wasShowedOnboarding = defaults_ && defaults_->boolForKey(kWasShowedOnboardingKey);
    if (wasShowedOnboarding) {
        openEditor();
        return;
    }
    openEditorUnderOnboarding();
}

void UserFlowCoordinator::openEditorUnderOnboarding() {
    QPointer<PhoneWindow> window(window_);
    std::shared_ptr<UserDefaults> defaults = defaults_;
    // A weak reference that expires with the coordinator. The steps test it before they touch a
    // member through the captured this pointer, while the window and defaults are captured on
    // their own.
    std::weak_ptr<char> alive = alive_;
    OnboardingLaunch::Steps steps;
    steps.makeRedactorScreen = [this, window, defaults, alive]() -> QWidget* {
        if (!window || !window->rootViewController())
            return nullptr;
        RedactorScreen* editor = ControllersFactory::makeRedactorScreen(defaults);
        editor->loadViewIfNeeded();
        // With the coordinator gone the editor is still made and returned to the launch; only
        // recording and announcing it are skipped.
        if (!alive.expired()) {
            editor_ = editor;
            if (editorReady_)
                editorReady_(editor);
        }
        return editor;
    };
    steps.makeOnboarding = [window, defaults]() -> QWidget* {
        return window ? ControllersFactory::makeOnboarding(defaults) : nullptr;
    };
    // If the window has closed, the completion is dropped without being called.
    steps.present = [window](QWidget* screen, std::function<void()> completion) {
        if (window)
            window->present(screen, std::move(completion));
    };
    OnboardingLaunch::start(remoteConfigService_, std::move(steps));
}

void UserFlowCoordinator::openEditor() {
    if (!window_->rootViewController())
        return;
    RedactorScreen* editor = ControllersFactory::makeRedactorScreen(defaults_);
    editor_ = editor;
    // Kept hidden while its view loads and until the presentation completes, so the splash is what
    // shows in the meantime. The listener is told after loading, when the view exists.
    editor->hide();
    editor->loadViewIfNeeded();
    if (editorReady_)
        editorReady_(editor);
    // The editor may be deleted before the presentation completes; the guarded pointer then reads
    // null and the completion does nothing.
    QPointer<RedactorScreen> shown(editor);
    window_->present(editor, [shown] {
        if (shown) {
            shown->show();
            shown->setFocus();
        }
    });
}

}  // namespace vantro
