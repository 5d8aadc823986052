/*
 * Creates a music list screen without a parent and gives it its view model before it can be shown,
 * since viewWillAppear() returns early without one.
 */
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"

#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListViewModelImpl.h"
#include "Music/SoundProvider.h"

namespace vantro {

MusicListScreen* makeMusicListScreen() {
    auto* screen = new MusicListScreen;
    screen->viewModel = std::make_shared<MusicListViewModelImpl>(SoundProvider::shared());
    return screen;
}

}  // namespace vantro
