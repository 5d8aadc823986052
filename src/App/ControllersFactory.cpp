#include "App/ControllersFactory.h"

#include "App/AppStoreReviewImpl.h"
#include "App/PoliticsTermController.h"
#include "Engine/EditingSession.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/Onboarding/PaggingViewControllerModelImpl.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {

RedactorScreen* ControllersFactory::makeRedactorScreen() {
    return makeRedactorScreen(SettingsUserDefaults::standard());
}

RedactorScreen* ControllersFactory::makeRedactorScreen(std::shared_ptr<UserDefaults> defaults) {
    // Steps 1-8: hub, undo manager, the shared media manager, slice timeline, playback manager,
    // composition builder, views factory, view model; a successful save asks for the rating
    // prompt.
    EditingSession::Options options;
    options.appStoreReview = AppStoreReviewImpl::make(defaults);
    EditingSession session(std::move(options));
    // Step 9: the screen; the view model holds the rest of the session.
    auto* screen = new RedactorScreen(session.viewModel, std::move(defaults));
    screen->setMusicListScreenMaker([] { return makeMusicListScreen(); });
    return screen;
}

QWidget* ControllersFactory::makeMusicListScreen() {
    return ::vantro::makeMusicListScreen();
}

PaggingViewController* ControllersFactory::makeOnboarding() {
    return makeOnboarding(SettingsUserDefaults::standard());
}

PaggingViewController* ControllersFactory::makeOnboarding(std::shared_ptr<UserDefaults> defaults) {
    auto* pager = new PaggingViewController(
        std::make_shared<PaggingViewControllerModelImpl>(std::move(defaults)));
    pager->setWebControllerPresenter(
        [](QWidget* presenter) { PoliticsTermController::present(presenter); });
    return pager;
}

}  // namespace vantro
