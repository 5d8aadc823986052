/*
 * Finds the file of a row's track for its caller: a downloaded track is loaded first, and the
 * answer goes out through the main queue.
 */
#include "Flows/MusicList/Views/CellMusicListScreenViewModelImpl.h"

#include "Core/MainQueue.h"
#include "Music/Sound.h"

namespace vantro {

void CellMusicListScreenViewModelImpl::soundURL(URLCompletion completion) {
    auto track = sound_.value();
    if (!track || track->state.value() != SoundState::downloaded) {
        // Posted even though the answer is already known, so both branches reply the same way.
        mainQueue().async([completion] { completion(std::nullopt); });
        return;
    }
    std::weak_ptr<CellMusicListScreenViewModelImpl> weak = weak_from_this();
    track->load([weak, track, completion](SoundLoadResult result) {
        std::optional<std::string> url;
        if (result.succeeded() && result.request)
            url = result.request->pathForResource(track->tag, track->ext);
        mainQueue().async([completion, url] { completion(url); });
    });
}

}  // namespace vantro
