#include "Media/ffmpeg/FFmpegBackend.h"

#include "Media/Asset.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/ExportSession.h"
#include "Media/FrameInterpolator.h"
#include "Media/ImageGenerator.h"
#include "Media/MediaBackend.h"

// The codecs' entry point: linked into a program, or looked up in the module by name.
extern "C" __attribute__((visibility("default"))) const vantro::MediaBackend* vantroMediaBackend() {
    static const vantro::MediaBackend backend{
        &vantro::ff::openAsset,
        &vantro::ff::makeVideoReader,
        &vantro::ff::makeAudioReader,
        &vantro::ff::makeExportSession,
        &vantro::FrameInterpolator::makeLoaded,
        &vantro::ff::makeImageGenerator,
    };
    return &backend;
}
