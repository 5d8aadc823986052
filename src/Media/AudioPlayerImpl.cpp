/*
 * Builds a preview player by wrapping the file's sound in a composition and handing it to a
 * general player, which does the playback and holds the position and rate. The factory rejects
 * unusable files before that player exists, so the control methods can rely on a current item.
 */
#include "Media/AudioPlayerImpl.h"

#include "Core/Console.h"
#include "Media/PlayerSourceFile.h"

namespace vantro {

std::shared_ptr<AudioPlayer> AudioPlayer::make(const std::string& path) {
    return AudioPlayerImpl::make(path, PlayerParts::defaults());
}

std::shared_ptr<AudioPlayerImpl> AudioPlayerImpl::make(const std::string& path, PlayerParts parts) {
    auto asset = Asset::assetWithURL(path);
    if (!asset || asset->error() || !asset->firstTrack(MediaType::audio)) {
        consoleLog("Audio player: cannot open " + path +
                   (asset && asset->error() ? ": " + asset->error()->message() : std::string()));
        return nullptr;
    }
    MutableComposition composition = compositionOfAsset(*asset, false, true);
    // An empty timeline would have nothing to play.
    if (!(composition.playbackDuration() > MediaTime::zero()))
        return nullptr;
    // Opening the reader here means a file that only looks like audio gives no player.
    if (parts.makeAudioReader) {
        // This reader serves only as a test and is dropped at the end of the block.
        auto probe = parts.makeAudioReader(composition, 48000);
        if (!probe || probe->error()) {
            consoleLog("Audio player: cannot read " + path +
                       (probe ? ": " + probe->error()->message() : std::string()));
            return nullptr;
        }
    }
    // The parts are moved only here, after the check above has used them.
    return std::make_shared<AudioPlayerImpl>(
        std::make_shared<PlayerImpl>(PlayerItem::make(composition), std::move(parts)));
}

void AudioPlayerImpl::play() {
    // At the end a new play starts over, as a finished preview does.
    if (player_->currentTime() >= player_->currentItem()->duration())
        player_->seek(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
    player_->play();
}

void AudioPlayerImpl::pause() {
    player_->pause();
}

// Unlike pause(), this also rewinds, so the next play() starts from the beginning.
void AudioPlayerImpl::stop() {
    player_->pause();
    player_->seek(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
}

bool AudioPlayerImpl::isPlaying() const {
    return player_->rate() > 0;
}

}  // namespace vantro
