#pragma once

#include <memory>
#include <string>

#include "Media/AudioPlayer.h"
#include "Media/PlayerImpl.h"

namespace vantro {

// An audio player over a player of a composition holding the file's sound track.
class AudioPlayerImpl final : public AudioPlayer {
  public:
    // Nothing when the file has no sound that can be read.
    static std::shared_ptr<AudioPlayerImpl> make(const std::string& path, PlayerParts parts);
    explicit AudioPlayerImpl(std::shared_ptr<PlayerImpl> player) : player_(std::move(player)) {}

    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    MediaTime currentTime() const { return player_->currentTime(); }

  private:
    std::shared_ptr<PlayerImpl> player_;
};

}  // namespace vantro
