#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "App/RemoteConfigService.h"
#include "Core/MainQueue.h"

namespace vantro {

// The first-launch branch of start-up: nothing but the white splash until the remote settings
// have answered (or failed); then the editor is presented hidden over the splash, the onboarding
// pager hidden over the editor, and 0.2 s after the pager is on screen both are revealed, pager
// first. Main thread.
class OnboardingLaunch {
  public:
    static constexpr double kRevealDelaySeconds = 0.2;

    struct Steps {
        std::function<QWidget*()> makeRedactorScreen;
        std::function<QWidget*()> makeOnboarding;
        // Shows a screen over everything presented so far; the completion runs once it is there.
        std::function<void(QWidget* screen, std::function<void()> completion)> present;
    };

    // The reveal waits on the process's main queue.
    static void start(RemoteConfigService& service, Steps steps);
};

}  // namespace vantro
