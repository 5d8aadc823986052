#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Core/Observable.h"

namespace vantro {

class Sound;

// One row of the music list: its track, and the track's file when it is on the device.
class CellMusicListScreenViewModel {
  public:
    using URLCompletion = std::function<void(std::optional<std::string> url)>;
    virtual ~CellMusicListScreenViewModel() = default;
    virtual Observable<std::shared_ptr<Sound>>& sound() = 0;
    // The file of a downloaded track, else nothing; always answered on the main queue.
    virtual void soundURL(URLCompletion completion) = 0;
};

}  // namespace vantro
