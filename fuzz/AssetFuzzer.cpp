// Opens a movie from arbitrary bytes and reads its first frames and its first sound through the
// composition readers, as loading a picked video and starting its preview does.
extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Core/Console.h"
#include "FuzzInput.h"
#include "Media/Asset.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MutableComposition.h"

using namespace vantro;

namespace {

constexpr int kFrames = 3;
constexpr int kSoundFrames = 4096;
// A damaged header may declare hours: only the first seconds are laid into the composition.
constexpr double kMaxSeconds = 2.0;

void insert(MutableComposition& composition, const Asset& asset, MediaType type) {
    auto source = asset.firstTrack(type);
    if (!source)
        return;
    MediaTime length = asset.duration();
    if (!length.isValid() || length.seconds() > kMaxSeconds)
        length = MediaTime::makeWithSeconds(kMaxSeconds, 600);
    auto track = composition.addMutableTrack(type, MutableComposition::kInvalidTrackID);
    if (track->insertTimeRange({MediaTime::zero(), length}, source, MediaTime::zero()) &&
        type == MediaType::video)
        track->setPreferredTransform(source->preferredTransform);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // FFmpeg's complaints about broken files would be most of the run's time (the readers set
    // the log level themselves, so the messages are dropped at the callback).
    av_log_set_callback([](void*, int, const char*, va_list) {});
    setConsoleSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    auto asset = Asset::assetWithURL(file.write(data, size));
    if (!asset || asset->error())
        return 0;
    (void)asset->displaySize();
    MutableComposition composition;
    insert(composition, *asset, MediaType::video);
    insert(composition, *asset, MediaType::audio);
    if (!composition.tracksWithMediaType(MediaType::video).empty()) {
        if (auto video = CompositionVideoReader::make(composition, MediaTime::make(1, 30))) {
            video->setMaximumSize({160, 160});
            for (int i = 0; i < kFrames && video->nextFrame(); ++i) {
            }
        }
    }
    if (!composition.tracksWithMediaType(MediaType::audio).empty()) {
        if (auto audio = CompositionAudioReader::make(composition, 48000)) {
            static float samples[kSoundFrames * 2];
            audio->read(samples, kSoundFrames);
        }
    }
    return 0;
}
