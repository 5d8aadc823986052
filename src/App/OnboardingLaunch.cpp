/*
 * Chains the launch as nested callbacks, from the fetch through two presentations to a delayed
 * reveal, with the steps moved into the first callback.
 */
#include "App/OnboardingLaunch.h"

namespace vantro {

void OnboardingLaunch::start(RemoteConfigService& service, Steps steps) {
    // The outcome does not matter: a failed fetch goes on the same way.
    service.fetch([steps = std::move(steps)] {
        QWidget* editor = steps.makeRedactorScreen();
        QWidget* pager = steps.makeOnboarding();
        if (!editor || !pager)
            return;
        editor->hide();
        pager->hide();
        steps.present(editor, {});
        // These pointers turn null if a screen is deleted meanwhile, so the delayed reveal skips
        // it instead of touching a dead widget.
        QPointer<QWidget> shownEditor(editor);
        QPointer<QWidget> shownPager(pager);
        steps.present(pager, [shownEditor, shownPager] {
            mainQueue().asyncAfter(kRevealDelaySeconds, [shownEditor, shownPager] {
                if (shownPager)
                    shownPager->show();
                if (shownEditor)
                    shownEditor->show();
            });
        });
    });
}

}  // namespace vantro
