#pragma once

#include <memory>
#include <string>

namespace vantro {

// Plays one audio file from its start (the music list's preview). Main thread.
class AudioPlayer {
  public:
    // Nothing when the file cannot be opened as audio.
    static std::shared_ptr<AudioPlayer> make(const std::string& path);
    virtual ~AudioPlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

}  // namespace vantro
