/*
 * Holds a row's track in an observable that the row can watch and soundURL reads.
 */
#pragma once

#include "Flows/MusicList/Views/CellMusicListScreenViewModel.h"

namespace vantro {

class CellMusicListScreenViewModelImpl final
    : public CellMusicListScreenViewModel,
      public std::enable_shared_from_this<CellMusicListScreenViewModelImpl> {
  public:
    Observable<std::shared_ptr<Sound>>& sound() override { return sound_; }
    void soundURL(URLCompletion completion) override;

  private:
    // Starts out null, and soundURL answers nothing while it is.
    Observable<std::shared_ptr<Sound>> sound_{nullptr};
};

}  // namespace vantro
