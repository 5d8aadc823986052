#pragma once

#include <string>

namespace vantro {

// What the strip's view model asks of the music panel.
class TopMusicListDelegate {
  public:
    virtual ~TopMusicListDelegate() = default;
    virtual void stopMusic() = 0;
    virtual void applyMusic(const std::string& url) = 0;
    virtual void openChooseMusic() = 0;
};

}  // namespace vantro
