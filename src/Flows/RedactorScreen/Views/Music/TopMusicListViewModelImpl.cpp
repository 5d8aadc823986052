#include "Flows/RedactorScreen/Views/Music/TopMusicListViewModelImpl.h"
#include <QCoreApplication>

#include <algorithm>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListDelegate.h"
#include "Music/SoundProvider.h"

namespace vantro {

std::shared_ptr<TopMusicListViewModelImpl> TopMusicListViewModelImpl::create(
    std::shared_ptr<RedactorMediator> redactorMediator, std::shared_ptr<SoundProvider> provider) {
    auto model = std::make_shared<TopMusicListViewModelImpl>(std::move(redactorMediator),
                                                             std::move(provider));
    // This can't move into the constructor: weak_from_this() yields an empty pointer until a
    // shared_ptr owns the object, and the callbacks would then do nothing.
    model->installObservations();
    return model;
}

TopMusicListViewModelImpl::TopMusicListViewModelImpl(
    std::shared_ptr<RedactorMediator> redactorMediator, std::shared_ptr<SoundProvider> provider)
    : provider(std::move(provider)), redactorMediator(std::move(redactorMediator)) {}

void TopMusicListViewModelImpl::installObservations() {
    // The callbacks hold the model weakly, so the provider and the mediator don't keep it alive
    // through them.
    std::weak_ptr<TopMusicListViewModelImpl> weak = weak_from_this();
    provider->addedToTopListSound.bind(
        weak, true, {kNew}, [weak](const std::shared_ptr<Sound>& sound, ObservableOptions) {
            auto self = weak.lock();
            if (!self || !sound)
                return;
            // The new list is published before the selection starts, so the strip hears of the
            // tracks before their states change.
            self->sounds_ = self->provider->topSounds();
            self->select(sound);
        });
    redactorMediator->currentTabItem.bind(weak, true, {kNew},
                                          [weak](const ToolType& tab, ObservableOptions) {
                                              auto self = weak.lock();
                                              if (self && tab == ToolType::music)
                                                  self->bringPlayingToFront();
                                          });
}

std::vector<std::shared_ptr<Sound>> TopMusicListViewModelImpl::topSounds() {
    return provider->topSounds();
}

// Publishes the list twice, first without the applied track and then with it in front. With B
// playing, [A, B, C] goes out as [A, C] and then as [B, A, C]. When no track is playing, nothing
// is published and no scroll is asked for.
void TopMusicListViewModelImpl::bringPlayingToFront() {
    auto list = sounds_.value();
    auto it = std::find_if(list.begin(), list.end(),
                           [](const auto& s) { return s->state.value() == SoundState::playing; });
    if (it == list.end())
        return;
    auto playing = *it;
    list.erase(it);
    sounds_ = list;
    list.insert(list.begin(), playing);
    sounds_ = list;
    // Set last, so that the scroll request follows the final order.
    needScrollToFirst_ = true;
}

void TopMusicListViewModelImpl::returnPlayingToDownloaded() {
    for (const auto& s : sounds_.value()) {
        if (s->state.value() == SoundState::playing)
            s->state = SoundState::downloaded;
    }
}

void TopMusicListViewModelImpl::openMore() {
    // A load started by an earlier tap must not apply its track once the user has gone to choose
    // another.
    cancelPendingSelection();
    if (delegate_)
        delegate_->openChooseMusic();
}

void TopMusicListViewModelImpl::select(const std::shared_ptr<Sound>& sound) {
    if (!sound)
        return;
    // Read before returnPlayingToDownloaded(), which would reset this very state and make a tap on
    // the applied track look like a first tap.
    bool wasPlaying = sound->state.value() == SoundState::playing;
    if (delegate_)
        delegate_->stopMusic();
    returnPlayingToDownloaded();
    if (wasPlaying) {
        cancelPendingSelection();
        return;  // tapping the applied track removes the music
    }
    // The pointer is weak, but the callback below holds the track strongly, so loaded() can still
    // compare the two when the result arrives.
    selected_ = sound;
    std::weak_ptr<TopMusicListViewModelImpl> weak = weak_from_this();
    sound->load([weak, sound](SoundLoadResult result) {
        // A strip that has gone applies nothing and marks nothing.
        mainQueue().async([weak, sound, result] {
            if (auto self = weak.lock())
                self->loaded(sound, result);
        });
    });
}

void TopMusicListViewModelImpl::loaded(const std::shared_ptr<Sound>& sound,
                                       const SoundLoadResult& result) {
    if (!result.succeeded()) {
        consoleLog("music: " + sound->tag + ": " + result.error->localizedDescription);
        bool chosenFile = std::find(provider->fileSounds.begin(), provider->fileSounds.end(),
                                    sound) != provider->fileSounds.end();
        const QString name = QString::fromStdString(sound->name);
        failureMessage_ =
            (chosenFile ? QCoreApplication::translate("vantro::TopMusicList",
                                                      "“%1” is no longer on this computer.")
                        : QCoreApplication::translate(
                              "vantro::TopMusicList",
                              "“%1” could not be downloaded. Tap it to try again."))
                .arg(name)
                .toStdString();
        return;
    }
    if (selected_.lock() != sound) {
        consoleLog("music: " + sound->tag + " arrived after another choice; not applied");
        return;
    }
    if (delegate_)
        delegate_->stopMusic();
    returnPlayingToDownloaded();
    std::optional<std::string> url;
    if (result.request)
        url = result.request->pathForResource(sound->tag, sound->ext);
    if (!url && sound->state.value() != SoundState::downloading) {
        // The file went away after it was made available (a chosen file moved, the cache
        // cleared): nothing can be applied, and the tile must not look applied.
        consoleLog("music: the file of " + sound->tag + " is gone; no music applied");
        failureMessage_ = QCoreApplication::translate("vantro::TopMusicList",
                                                      "“%1” is no longer on this computer.")
                              .arg(QString::fromStdString(sound->name))
                              .toStdString();
        return;
    }
    if (url && delegate_)
        delegate_->applyMusic(*url);
    else if (!url)
        consoleLog("music: " + sound->tag + " is still downloading; no music applied yet");
    // Marked applied even without a file: a second tap during a download lands here, and the
    // download's own completion applies the track.
    sound->state = SoundState::playing;
}

}  // namespace vantro
