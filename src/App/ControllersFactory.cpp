#include "App/ControllersFactory.h"

#include "App/AppSettings.h"
#include "App/AppStoreReviewImpl.h"
#include "App/PoliticsTermController.h"
#include "Engine/DraftKeeper.h"
#include "Engine/DraftWriter.h"
#include "Engine/EditingSession.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/VideoCompositor.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Music/SoundCatalogue.h"
#include "Platform/SettingsUserDefaults.h"

#include <QObject>
#include <filesystem>

namespace vantro {

namespace {

std::string& draftFolder() {
    static std::string folder;
    return folder;
}

std::shared_ptr<DraftWriter>& draftWriter() {
    static std::shared_ptr<DraftWriter> writer;
    return writer;
}

// A catalogue track is kept by its tag, so a draft still finds it where the cache puts it later.
std::optional<std::string> catalogueTagOf(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    for (const auto& row : soundCatalogue()) {
        if (row.tag == stem)
            return row.tag;
    }
    return std::nullopt;
}

}  // namespace

void ControllersFactory::keepDrafts(std::string folder) {
    draftFolder() = std::move(folder);
    if (!draftFolder().empty() && !draftWriter())
        draftWriter() = std::make_shared<DraftWriter>();
}

void ControllersFactory::finishDrafts() {
    if (auto writer = draftWriter())
        writer->flush();
}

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
    session.videoCompositor->setFrameSmoothing(AppSettings::smoothSlowMotion(*defaults));
    // Step 9: the screen; the view model holds the rest of the session.
    std::shared_ptr<DraftKeeper> keeper;
    if (!draftFolder().empty())
        keeper = DraftKeeper::make(session, draftWriter(), draftFolder(), catalogueTagOf);
    auto* screen = new RedactorScreen(session.viewModel, std::move(defaults));
    if (keeper)
        screen->setDraftKeeper(std::move(keeper));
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
    auto* pager = new PaggingViewController(makePaggingViewControllerModel(std::move(defaults)));
    pager->setWebControllerPresenter(
        [](QWidget* presenter) { PoliticsTermController::present(presenter); });
    return pager;
}

}  // namespace vantro
