#pragma once

#include <memory>
#include <vector>

#include "Core/Observable.h"

namespace vantro {

class Sound;
class SoundProvider;

// The music list's tracks: the catalogue rows that are not in the strip.
class MusicListViewModel {
  public:
    virtual ~MusicListViewModel() = default;
    virtual const std::shared_ptr<SoundProvider>& provider() const = 0;
    virtual Observable<std::vector<std::shared_ptr<Sound>>>& sounds() = 0;
};

}  // namespace vantro
