#pragma once

#include <memory>
#include <string>

#include "Media/MediaTime.h"

namespace vantro {

class Asset;
class CompositionAudioReader;
class CompositionVideoReader;
class ExportSession;
class ImageGenerator;
class MutableComposition;

// What Media's factories answer with, through MediaBackend.
namespace ff {

std::shared_ptr<Asset> openAsset(const std::string& path);
std::unique_ptr<CompositionVideoReader> makeVideoReader(const MutableComposition& composition,
                                                        MediaTime frameDuration);
std::unique_ptr<CompositionAudioReader> makeAudioReader(const MutableComposition& composition,
                                                        int sampleRate);
std::shared_ptr<ExportSession> makeExportSession(const MutableComposition& composition,
                                                 const std::string& presetName);
std::shared_ptr<ImageGenerator> makeImageGenerator(std::shared_ptr<const Asset> asset);

}  // namespace ff
}  // namespace vantro
