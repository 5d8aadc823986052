/*
 * Turns the bar's two presses into changes of the hub's state, which the views observe. Saving
 * first passes the library permission, asked for if needed, and both ways meet in
 * continueSaving().
 */
#include "Flows/RedactorScreen/Views/NavBar/NavBarViewModel.h"

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/MediaManager.h"

namespace vantro {

NavBarViewModel::NavBarViewModel(std::shared_ptr<RedactorMediator> redactorMediator,
                                 std::shared_ptr<MediaManager> mediaManager)
    : redactorMediator_(std::move(redactorMediator)), mediaManager_(std::move(mediaManager)) {}

void NavBarViewModel::goBack() {
    auto& hub = *redactorMediator_;
    // Tests whether the optional is empty, not the bool inside: isSaved holding false goes on to
    // the reset below.
    if (!hub.isSaved.value()) {
        hub.isPlaying = false;
        hub.isNeedToOpenRhotoLibrary = true;
        return;
    }
    hub.isSaved = std::nullopt;
    hub.savingProgress = 0.0;
}

void NavBarViewModel::startSaving() {
    if (!mediaManager_)
        return;
    if (mediaManager_->authorizationStatus() == PhotoLibraryAuthorizationStatus::authorized) {
        continueSaving(true);
        return;
    }
    // The request may outlast this object. The token expires with it, and it is checked on the
    // main queue just before self is used.
    std::weak_ptr<bool> alive = alive_;
    auto* self = this;
    // The answer may come on any thread; the decision is taken on the main queue.
    mediaManager_->requestAuthorization([alive, self](PhotoLibraryAuthorizationStatus status) {
        const bool granted = status == PhotoLibraryAuthorizationStatus::authorized;
        mainQueue().async([alive, self, granted] {
            if (alive.lock())
                self->continueSaving(granted);
        });
    });
}

void NavBarViewModel::continueSaving(bool granted) {
    if (!granted) {
        mediaManager_->openSettings();
        return;
    }
    auto& hub = *redactorMediator_;
    // A second press, or a press once the video is gone, starts nothing.
    if (hub.isSaved.value().has_value() || !hub.videoAsset.value())
        return;
    // False, as opposed to empty, puts the editor into its saving state.
    hub.isSaved = false;
}

}  // namespace vantro
