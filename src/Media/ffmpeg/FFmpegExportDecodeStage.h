#pragma once

#include <thread>

#include "Media/CompositionVideoReader.h"
#include "Media/MediaTime.h"
#include "Media/MutableComposition.h"
#include "Media/ffmpeg/FFmpegExportControl.h"
#include "Media/ffmpeg/FFmpegExportQueue.h"

namespace vantro::ff {

using DecodedFrames = ExportQueue<CompositionVideoReader::Frame>;

// The export's first stage, on a thread of its own ("export decode"): reads the composition's
// video frames in output order into `decoded`, and closes it at the end. Its thread is joined by
// join() or, at the latest, by the destructor, which first asks it to stop.
class ExportDecodeStage {
  public:
    // Everything given must outlive the stage. `smoothing`: how the reader fills slowed stretches.
    ExportDecodeStage(const MutableComposition& composition, MediaTime frameDuration,
                      DecodedFrames& decoded, ExportControl& control,
                      FrameSmoothing smoothing = FrameSmoothing::off);

    void join() { thread_.join(); }

  private:
    void run(std::stop_token stop);

    const MutableComposition& composition_;
    const MediaTime frameDuration_;
    const FrameSmoothing smoothing_;
    DecodedFrames& decoded_;
    ExportControl& control_;
    std::jthread thread_;  // last: starts once everything it reads is set
};

}  // namespace vantro::ff
