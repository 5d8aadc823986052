#pragma once

#include <optional>
#include <string>

namespace vantro {

// What the music panel asks of the editor; the bottom controls forward it to the editor view
// model and the composition builder.
class MusicViewDelegate {
  public:
    virtual ~MusicViewDelegate() = default;
    // Lays the file under the video; none removes the music.
    virtual void musicDidChange(std::optional<std::string> url) = 0;
    virtual void videoVolumeDidChange(float volume) = 0;
    virtual void musicVolumeDidChange(float volume) = 0;
    virtual void openChooseMusic() = 0;
};

}  // namespace vantro
