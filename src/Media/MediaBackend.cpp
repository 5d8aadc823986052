#include "Media/MediaBackend.h"

#include "Media/Asset.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/ExportSession.h"
#include "Media/FrameInterpolator.h"
#include "Media/ImageGenerator.h"
#include "Media/RuntimeModule.h"

// Null unless the codecs are linked into the program.
#pragma weak vantroMediaBackend

namespace vantro {

namespace {

RuntimeModule& module() {
    static RuntimeModule shared("The codecs", "vantroMediaBackend", "codec loader",
                                "no video opens");
    return shared;
}

std::string unavailableReason() {
    const auto why = MediaBackend::moduleError();
    return "the codecs are not available (" + why.value_or("no media module") + ")";
}

const MediaBackend& unavailable() {
    static const MediaBackend backend{
        [](const std::string& path) {
            return std::make_shared<Asset>(
                path, MediaTime::zero(), std::vector<std::shared_ptr<const AssetTrack>>{},
                MediaError(MediaErrorKind::unsupported, unavailableReason()));
        },
        [](const MutableComposition&, MediaTime) -> std::unique_ptr<CompositionVideoReader> {
            return nullptr;
        },
        [](const MutableComposition&, int) -> std::unique_ptr<CompositionAudioReader> {
            return nullptr;
        },
        [](const MutableComposition&, const std::string&) -> std::shared_ptr<ExportSession> {
            return nullptr;
        },
        [](FrameSmoothing) -> std::unique_ptr<FrameInterpolator> { return nullptr; },
        [](std::shared_ptr<const Asset>) -> std::shared_ptr<ImageGenerator> { return nullptr; },
    };
    return backend;
}

}  // namespace

bool MediaBackend::linked() {
    return vantroMediaBackend != nullptr;
}

const MediaBackend& MediaBackend::current() {
    if (linked())
        return *vantroMediaBackend();
    const auto* backend = static_cast<const MediaBackend*>(module().table());
    return backend ? *backend : unavailable();
}

void MediaBackend::useModule(const std::string& path) {
    if (!linked())
        module().use(path);
}

void MediaBackend::preload() {
    module().preload();
}

std::optional<std::string> MediaBackend::moduleError() {
    return module().error();
}

// Media's factories answer through the backend.

std::shared_ptr<Asset> Asset::assetWithURL(const std::string& path) {
    return MediaBackend::current().openAsset(path);
}

std::unique_ptr<CompositionVideoReader> CompositionVideoReader::make(
    const MutableComposition& composition, MediaTime frameDuration) {
    return MediaBackend::current().videoReader(composition, frameDuration);
}

std::unique_ptr<CompositionAudioReader> CompositionAudioReader::make(
    const MutableComposition& composition, int sampleRate) {
    return MediaBackend::current().audioReader(composition, sampleRate);
}

std::shared_ptr<ExportSession> ExportSession::make(const MutableComposition& composition,
                                                   const std::string& presetName) {
    return MediaBackend::current().exportSession(composition, presetName);
}

std::unique_ptr<FrameInterpolator> FrameInterpolator::make(FrameSmoothing smoothing) {
    return MediaBackend::current().interpolator(smoothing);
}

std::shared_ptr<ImageGenerator> ImageGenerator::make(std::shared_ptr<const Asset> asset) {
    return MediaBackend::current().imageGenerator(std::move(asset));
}

Image CompositionVideoReader::Frame::codedImage() const {
    return planar ? Image::fromPlanar(planar) : Image::fromPixels(pixels);
}

}  // namespace vantro
