#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "Imaging/Geometry.h"
#include "Imaging/PlanarPicture.h"
#include "Media/VideoComposition.h"
#include "Media/ffmpeg/FFmpegExportControl.h"
#include "Media/ffmpeg/FFmpegExportDecodeStage.h"
#include "Media/ffmpeg/FFmpegExportPicturePool.h"
#include "Media/ffmpeg/FFmpegExportQueue.h"

namespace vantro::ff {

// A rendered picture, ready for the encoder: a reference to a pooled 4:2:0 frame.
struct RenderedFrame {
    int64_t index = 0;
    FramePtr picture;
};
using RenderedFrames = ExportQueue<RenderedFrame>;

// The export's second stage, on a thread of its own ("export render"): applies the video
// composition to every decoded frame and draws the result straight into a pooled 4:2:0 picture
// of the encoder's size, queued in `rendered`, which it closes at the end. Its thread is joined
// by join() or, at the latest, by the destructor, which first asks it to stop.
class ExportRenderStage {
  public:
    struct Target {
        int width = 0, height = 0;  // even
        bool reuse = false;         // whether a repeated picture may be handed over again
    };
    // Everything given must outlive the stage.
    ExportRenderStage(const VideoComposition& video, Target target, DecodedFrames& decoded,
                      ExportPicturePool& pool, RenderedFrames& rendered, ExportControl& control);

    void join() { thread_.join(); }

  private:
    void run(std::stop_token stop);
    // False when the stage ends (stopped, or failed through the control).
    bool render(const CompositionVideoReader::Frame& frame, std::stop_token stop);
    bool handOverAgain(std::stop_token stop);
    bool outOfMemory();  // fails the export; false
    bool stopped(std::stop_token stop) const {
        return control_.stopping() || stop.stop_requested();
    }

    const VideoComposition& video_;
    const Target target_;
    DecodedFrames& decoded_;
    ExportPicturePool& pool_;
    RenderedFrames& rendered_;
    ExportControl& control_;
    int64_t index_ = 0;
    // Slow motion shows a picture on several output frames: when the recipe samples the same
    // decoded picture the same way again, the rendered picture is handed over again.
    std::shared_ptr<const PlanarPicture> lastSource_;
    AffineTransform lastMap_;
    FramePtr lastPicture_;
    std::jthread thread_;  // last: starts once everything it reads is set
};

}  // namespace vantro::ff
