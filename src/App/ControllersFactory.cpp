#include "App/ControllersFactory.h"

#include "Engine/EditingSession.h"
#include "Engine/RedactorScreenViewModelImpl.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {

RedactorScreen* ControllersFactory::makeRedactorScreen() {
    return makeRedactorScreen(SettingsUserDefaults::standard());
}

RedactorScreen* ControllersFactory::makeRedactorScreen(std::shared_ptr<UserDefaults> defaults) {
    // Steps 1-8: hub, undo manager, the shared media manager, slice timeline, playback manager,
    // composition builder, views factory, view model.
    EditingSession session;
    // Step 9: the screen; the view model holds the rest of the session.
    auto* screen = new RedactorScreen(session.viewModel, std::move(defaults));
    screen->setMusicListScreenMaker([] { return makeMusicListScreen(); });
    return screen;
}

QWidget* ControllersFactory::makeMusicListScreen() {
    return ::vantro::makeMusicListScreen();
}

}  // namespace vantro
