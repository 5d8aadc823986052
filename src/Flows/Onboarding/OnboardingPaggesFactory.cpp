#include "Flows/Onboarding/OnboardingPaggesFactory.h"

#include "Core/Console.h"
#include "Core/Resources.h"
#include "Flows/Onboarding/LoopedVideoPlayerView.h"
#include "Flows/Onboarding/OnboardingView.h"
#include "Flows/Onboarding/PageView.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"

namespace vantro {

std::vector<PageView*> OnboardingPaggesFactory::makePages(
    PaggingViewControllerModel& viewModel) const {
    std::vector<PageView*> pages;
    for (PageType type : viewModel.pages()) {
        auto* page = new PageView(type, viewModel, new LoopedVideoPlayerView);
        const std::string name = PageTypeTexts::videoName(type);
        if (auto path = resourcePath(name, "mov")) {
            if (!page->playerView()->play(*path))
                consoleLog("Onboarding video " + *path + " cannot be played; the page has none");
        } else {
            consoleLog("Onboarding video \"" + name + ".mov\" is missing; the page has none");
        }
        auto* texts = new OnboardingView;
        texts->setTexts(PageTypeTexts::translated(PageTypeTexts::title(type)),
                        PageTypeTexts::translated(PageTypeTexts::subtitle(type)));
        texts->applySizes();
        // The terms are offered where the user first meets the application.
        if (type == viewModel.pages().front()) {
            texts->setTermsLinkVisible(true);
            QObject::connect(texts, &OnboardingView::termsRequested, page,
                             [&viewModel] { viewModel.isNeedOpenWebController() = true; });
        }
        page->setOnboardingView(texts);
        page->observeCurrentPage();
        pages.push_back(page);
    }
    return pages;
}

}  // namespace vantro
