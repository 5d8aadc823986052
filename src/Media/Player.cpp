#include "Media/Player.h"

#include "Imaging/Renderer.h"
#include "Media/PlayerImpl.h"
#include "Media/PlayerReaper.h"
#include "Media/VideoComposition.h"

namespace vantro {

PlayerParts PlayerParts::defaults() {
    PlayerParts parts;
    parts.makeVideoReader = [](const MutableComposition& composition, MediaTime frameDuration) {
        return CompositionVideoReader::make(composition, frameDuration);
    };
    parts.makeAudioReader = [](const MutableComposition& composition, int sampleRate) {
        return CompositionAudioReader::make(composition, sampleRate);
    };
    parts.renderFrame = [](const CompositionVideoReader::Frame& frame,
                           const VideoComposition* composition, Size renderSize, int width,
                           int height) -> std::shared_ptr<const PixelBuffer> {
        Image source = displayOrientedImage(frame.pixels, frame.preferredTransform);
        // A picture decoded at the preview's size still covers the whole composition frame.
        const Rect decoded = source.extent();
        if (decoded.width > 0 && decoded.height > 0 &&
            (decoded.width != renderSize.width || decoded.height != renderSize.height))
            source =
                source.scaled(renderSize.width / decoded.width, renderSize.height / decoded.height);
        Image image = composition ? composition->apply({source, frame.outputTime}) : source;
        // The whole composition frame, scaled into the sink's size (a small preview renders small).
        return Renderer::shared().render(image, Rect::fromSize(renderSize), width, height);
    };
    return parts;
}

std::shared_ptr<Player> Player::make(std::shared_ptr<PlayerItem> item) {
    if (!item)
        return nullptr;
    PlayerParts parts = PlayerParts::defaults();
    // Slowed stretches are smoothed as the item's video composition says.
    auto video = item->videoComposition();
    const FrameSmoothing smoothing = video ? video->smoothing() : FrameSmoothing::off;
    parts.makeVideoReader = [smoothing](const MutableComposition& composition,
                                        MediaTime frameDuration) {
        auto reader = CompositionVideoReader::make(composition, frameDuration);
        reader->setSmoothing(smoothing);
        return reader;
    };
    // Its end joins threads: it happens on the reaper's thread, not on the one letting go.
    return PlayerReaper::adopt(std::make_unique<PlayerImpl>(std::move(item), std::move(parts)));
}

}  // namespace vantro
