#pragma once

#include <memory>
#include <string>

#include "Media/Asset.h"
#include "Media/MutableComposition.h"
#include "Media/PlayerItem.h"

namespace vantro {

// A composition holding a whole file: its first video track (with its transform) and its first
// sound track, each over the track's full range. Either may be left out.
MutableComposition compositionOfAsset(const Asset& asset, bool withVideo, bool withAudio);

// The platform's item for a URL: the file as it is. Nothing when the file has no playable track.
std::shared_ptr<PlayerItem> playerItemWithURL(const std::string& path);

}  // namespace vantro
