#pragma once

#include <optional>
#include <string>

namespace vantro {

// What the music panel asks of the bottom controls.
class MusicViewDelegate {
  public:
    virtual ~MusicViewDelegate() = default;
    // A picked track's file, or none to remove the music.
    virtual void musicDidChange(std::optional<std::string> url) = 0;
    virtual void videoVolumeDidChange(float volume) = 0;
    virtual void musicVolumeDidChange(float volume) = 0;
    virtual void openChooseMusic() = 0;
};

}  // namespace vantro
