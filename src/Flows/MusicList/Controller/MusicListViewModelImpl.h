/*
 * Keeps the sound provider and an observable track list that starts empty. It does not fill the
 * list itself: sounds() hands out a mutable reference, which its user binds to and assigns.
 */
#pragma once

#include "Flows/MusicList/Controller/MusicListViewModel.h"

namespace vantro {

class MusicListViewModelImpl final : public MusicListViewModel {
  public:
    explicit MusicListViewModelImpl(std::shared_ptr<SoundProvider> provider)
        : provider_(std::move(provider)) {}

    const std::shared_ptr<SoundProvider>& provider() const override { return provider_; }
    Observable<std::vector<std::shared_ptr<Sound>>>& sounds() override { return sounds_; }

  private:
    std::shared_ptr<SoundProvider> provider_;
    Observable<std::vector<std::shared_ptr<Sound>>> sounds_{{}};
};

}  // namespace vantro
