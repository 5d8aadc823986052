#pragma once

#include <atomic>
#include <memory>

#include "Media/AudioMix.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"
#include "Media/VideoComposition.h"
#include "Media/ffmpeg/FFmpegExportControl.h"
#include "Media/ffmpeg/FFmpegExportMovie.h"

namespace vantro::ff {

// What an export renders into its movie.
struct ExportJob {
    const MutableComposition& composition;
    const VideoComposition& video;
    int width = 0, height = 0;  // even
    MediaTime duration;
    bool withSound = false;
    std::shared_ptr<const AudioMix> mix;
    MediaTime start = MediaTime::zero();  // where in the composition the movie begins
};

// Decodes, renders and encodes `job` into the open `movie`, and finishes it: the decode and render
// stages run on threads of their own, the encoding on the calling thread (the export's encode
// thread). Failures go to `control`; every stage's thread has ended when this returns, whichever
// way it returns.
void runExportPipeline(const ExportJob& job, ExportMovie& movie, ExportControl& control,
                       std::atomic<float>& progress);

}  // namespace vantro::ff
