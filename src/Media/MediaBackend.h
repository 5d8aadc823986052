#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Media/FrameSmoothing.h"
#include "Media/MediaTime.h"

namespace vantro {

class Asset;
class CompositionAudioReader;
class CompositionVideoReader;
class ExportSession;
class FrameInterpolator;
class ImageGenerator;
class MutableComposition;

// The codecs behind Media's factories (Asset::assetWithURL, the composition readers, export,
// frame interpolation). The command-line tools and the tests link them in; the editor opens them
// as a module once its first window shows, so start-up does not wait for the codec libraries
// (about a hundred of them) to load and bind.
struct MediaBackend {
    std::shared_ptr<Asset> (*openAsset)(const std::string& path);
    std::unique_ptr<CompositionVideoReader> (*videoReader)(const MutableComposition& composition,
                                                           MediaTime frameDuration);
    std::unique_ptr<CompositionAudioReader> (*audioReader)(const MutableComposition& composition,
                                                           int sampleRate);
    std::shared_ptr<ExportSession> (*exportSession)(const MutableComposition& composition,
                                                    const std::string& presetName);
    std::unique_ptr<FrameInterpolator> (*interpolator)(FrameSmoothing smoothing);
    std::shared_ptr<ImageGenerator> (*imageGenerator)(std::shared_ptr<const Asset> asset);

    // The linked backend, else the module's: a caller before its load has ended waits for it
    // (the thread that named the module loads it itself when no preload has started). Without
    // either, a backend whose assets fail with the reason.
    static const MediaBackend& current();
    // Where the module is; nothing is loaded yet, and preload() is promised: other threads wait
    // for it. Does nothing where the codecs are linked in.
    static void useModule(const std::string& path);
    // Starts loading the module on a thread of its own (once; later calls do nothing).
    static void preload();
    // Whether the codecs are linked into this program (no module to load).
    static bool linked();
    // Why the module could not be loaded; empty while it loads or once it has.
    static std::optional<std::string> moduleError();
};

}  // namespace vantro

// Defined by the codecs (linked in, or the module's entry point).
extern "C" const vantro::MediaBackend* vantroMediaBackend();
