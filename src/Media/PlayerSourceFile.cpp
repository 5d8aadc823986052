/*
 * Builds a composition from the first video and audio track of an asset, and a player item from
 * that for a path. A track that cannot be inserted is logged and skipped, while a file that cannot
 * be opened or has nothing to play gives null.
 */
#include "Media/PlayerSourceFile.h"

#include "Core/Console.h"

namespace vantro {

MutableComposition compositionOfAsset(const Asset& asset, bool withVideo, bool withAudio) {
    MutableComposition composition;
    auto add = [&](MediaType type) {
        auto source = asset.firstTrack(type);
        // A stream whose duration is unknown has an empty range and adds no track.
        if (!source || source->timeRange.isEmpty())
            return;
        auto track = composition.addMutableTrack(type, MutableComposition::kInvalidTrackID);
        // The track is added before the insert, so a failed one stays behind without content. The
        // duration test in playerItemWithURL catches a composition made only of such tracks.
        if (auto inserted = track->insertTimeRange(source->timeRange, source, MediaTime::zero());
            !inserted) {
            consoleLog("Cannot use a track of " + asset.url() + ": " + inserted.error().message());
            return;
        }
        track->setPreferredTransform(source->preferredTransform);
    };
    if (withVideo)
        add(MediaType::video);
    if (withAudio)
        add(MediaType::audio);
    return composition;
}

std::shared_ptr<PlayerItem> playerItemWithURL(const std::string& path) {
    auto asset = Asset::assetWithURL(path);
    // A failed open normally arrives as an asset carrying an error, so testing for null alone is
    // not enough.
    if (!asset || asset->error()) {
        consoleLog("Cannot open " + path +
                   (asset ? ": " + asset->error()->message() : std::string()));
        return nullptr;
    }
    MutableComposition composition = compositionOfAsset(*asset, true, true);
    if (composition.tracks().empty() || !(composition.playbackDuration() > MediaTime::zero()))
        return nullptr;
    return PlayerItem::make(composition);
}

}  // namespace vantro
