#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Lifetime.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListViewModel.h"
#include "Music/Sound.h"

namespace vantro {

class RedactorMediator;
class SoundProvider;

// The strip's tracks: the top list of the catalogue, the track taken from the full list (added
// and applied at once), and the applied track brought to the front when the music tab opens.
class TopMusicListViewModelImpl final
    : public TopMusicListViewModel,
      public std::enable_shared_from_this<TopMusicListViewModelImpl> {
  public:
    // Made through create(), which installs the observations once the model is shared.
    static std::shared_ptr<TopMusicListViewModelImpl> create(
        std::shared_ptr<RedactorMediator> redactorMediator,
        std::shared_ptr<SoundProvider> provider);

    Observable<std::vector<std::shared_ptr<Sound>>>& sounds() override { return sounds_; }
    Observable<bool>& needScrollToFirst() override { return needScrollToFirst_; }
    Observable<std::optional<std::string>>& failureMessage() override { return failureMessage_; }
    std::vector<std::shared_ptr<Sound>> topSounds() override;
    TopMusicListDelegate* topMusicListDelegate() const override { return delegate_; }
    void setTopMusicListDelegate(TopMusicListDelegate* delegate) override { delegate_ = delegate; }
    void select(const std::shared_ptr<Sound>& sound) override;
    void openMore() override;
    void returnPlayingToDownloaded() override;
    // Loads still running apply nothing when they finish (the music was removed meanwhile).
    void cancelPendingSelection() { selected_.reset(); }

    const std::shared_ptr<SoundProvider> provider;
    const std::shared_ptr<RedactorMediator> redactorMediator;

    TopMusicListViewModelImpl(std::shared_ptr<RedactorMediator> redactorMediator,
                              std::shared_ptr<SoundProvider> provider);

  private:
    void installObservations();
    void bringPlayingToFront();
    void loaded(const std::shared_ptr<Sound>& sound, const SoundLoadResult& result);

    TopMusicListDelegate* delegate_ = nullptr;  // the music panel, which clears it when it goes
    // The track of the latest tap: only its load may apply music, so quick taps on tracks that
    // download at different speeds end with the last one tapped.
    std::weak_ptr<Sound> selected_;
    Observable<std::vector<std::shared_ptr<Sound>>> sounds_{{}};
    Observable<bool> needScrollToFirst_{false};
    Observable<std::optional<std::string>> failureMessage_{std::nullopt};
};

}  // namespace vantro
