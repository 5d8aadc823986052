/*
 * Builds the preview and the navigation bar from the engine references the views factory holds.
 * Each returned view belongs to its Qt parent; with a null parent the caller has to give it one or
 * delete it.
 */
#include "Flows/RedactorScreen/Controller/RedactorScreenViews.h"

#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarView.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarViewModel.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"

namespace vantro {

PlayerView* makePlayerView(const RedactorScreenViewsFactory& factory, QWidget* parent) {
    return new PlayerView(factory.playersManager(), factory.redactorMediator(), parent);
}

NavBarView* makeNavBarView(const RedactorScreenViewsFactory& factory, QWidget* parent) {
    return new NavBarView(
        std::make_shared<NavBarViewModel>(factory.redactorMediator(), factory.mediaManager()),
        parent);
}

}  // namespace vantro
