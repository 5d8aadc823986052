#include "App/OnboardingTour.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <tuple>

#include "App/PhoneWindow.h"
#include "App/PoliticsTermController.h"
#include "App/PoliticsTermNavigationController.h"
#include "App/UserFlowCoordinator.h"
#include "Core/UserDefaults.h"
#include "Flows/Onboarding/LoopedVideoPlayerView.h"
#include "Flows/Onboarding/OnboardingView.h"
#include "Flows/Onboarding/PageControlView.h"
#include "Flows/Onboarding/PageView.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"

namespace vantro {

namespace {

// Null until the pager exists under the window, so callers test it each time.
PaggingViewController* pagerOf(Tour::Stage& stage) {
    return stage.window->findChild<PaggingViewController*>();
}

// The pager is on screen, its page has arrived and its video shows a frame (or has none).
bool onboardingPageShown(Tour::Stage& stage, int index) {
    PaggingViewController* pager = pagerOf(stage);
    if (!pager || !pager->isVisible() || pager->viewModel().pageIndex().value() != index)
        return false;
    PageView* page = pager->currentPage();
    const auto& layer = page->playerView()->playerLayer();
    // An x of 0 means that the page has finished sliding in. A page without a video layer passes
    // at once; one with a layer needs at least three presented frames.
    return page->x() == 0 && page->isVisible() && (!layer || layer->presentedFrameCount() > 2);
}

// The first launch: waits for the pager and presses its button TAPS times, as the user does.
void goThroughOnboarding(Tour::Stage& stage, int taps) {
    // Click i waits for page i, so no click falls into a page change. With TAPS at 2, pages 0 and
    // 1 are clicked and page 2 is left arriving for the state's check; with 0 nothing is clicked.
    for (int i = 0; i < taps; ++i) {
        Tour::waitFor([&] { return onboardingPageShown(stage, i); });
        if (PaggingViewController* pager = pagerOf(stage))
            pager->pageControlView()->button()->click();
    }
}

void firstLaunch(Tour::Stage& stage) {
    stage.defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, false);
}

}  // namespace

void appendOnboardingTourStates(std::vector<Tour::State>& list) {
    for (const auto& [suffix, width, height] :
         {std::tuple{"short", 320.0, 568.0}, std::tuple{"tall", 390.0, 844.0}}) {
        for (int page = 0; page < 3; ++page) {
            Tour::State state{"onboarding-" + std::to_string(page + 1) + "-" + suffix, firstLaunch,
                              [page](Tour::Stage& s) { goThroughOnboarding(s, page); },
                              [page](Tour::Stage& s) { return onboardingPageShown(s, page); }, 400};
            state.screenWidth = width;
            state.screenHeight = height;
            list.push_back(state);
        }
    }
    list.push_back({"terms", firstLaunch,
                    [](Tour::Stage& s) {
                        Tour::waitFor([&] { return onboardingPageShown(s, 0); });
                        if (PaggingViewController* pager = pagerOf(s)) {
                            OnboardingView* texts = pager->currentPage()->onboardingView();
                            emit texts->termsLabel()->linkActivated("terms");
                        }
                    },
                    [](Tour::Stage& s) {
                        auto* navigation = s.window->findChild<PoliticsTermNavigationController*>();
                        // Titled once the page (in the interface's language) has loaded.
                        return navigation && navigation->pos().y() == 0 &&
                               !navigation->rootController()->windowTitle().isEmpty();
                    },
                    600});
}

}  // namespace vantro
