#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Observable.h"

namespace vantro {

class Sound;
class TopMusicListDelegate;

// The strip's state and the user's choices in it. Main thread.
class TopMusicListViewModel {
  public:
    virtual ~TopMusicListViewModel() = default;
    virtual Observable<std::vector<std::shared_ptr<Sound>>>& sounds() = 0;
    virtual Observable<bool>& needScrollToFirst() = 0;
    // A short note for the user when a track could not be made available.
    virtual Observable<std::optional<std::string>>& failureMessage() = 0;
    // The catalogue's top list now.
    virtual std::vector<std::shared_ptr<Sound>> topSounds() = 0;
    virtual TopMusicListDelegate* topMusicListDelegate() const = 0;
    virtual void setTopMusicListDelegate(TopMusicListDelegate* delegate) = 0;
    // The user tapped a track tile.
    virtual void select(const std::shared_ptr<Sound>& sound) = 0;
    // The user tapped "More".
    virtual void openMore() = 0;
    // Every applied track of the strip goes back to ready.
    virtual void returnPlayingToDownloaded() = 0;
};

}  // namespace vantro
