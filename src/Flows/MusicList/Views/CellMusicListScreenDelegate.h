#pragma once

#include <memory>
#include <string>

namespace vantro {

class AudioPlayer;
class Sound;

// What a row of the music list asks of its screen.
class CellMusicListScreenDelegate {
  public:
    virtual ~CellMusicListScreenDelegate() = default;
    // The screen's preview player; null when nothing was previewed.
    virtual AudioPlayer* player() const = 0;
    virtual void playPreview(const std::string& url) = 0;
    virtual void useSound(const std::shared_ptr<Sound>& sound) = 0;
    // A short note for the user (a download that failed).
    virtual void showMessage(const std::string& text) = 0;
};

}  // namespace vantro
