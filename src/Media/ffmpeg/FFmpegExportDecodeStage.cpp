#include "Media/ffmpeg/FFmpegExportDecodeStage.h"

#include "Core/ThreadName.h"

namespace vantro::ff {

ExportDecodeStage::ExportDecodeStage(const MutableComposition& composition, MediaTime frameDuration,
                                     DecodedFrames& decoded, ExportControl& control,
                                     FrameSmoothing smoothing)
    : composition_(composition),
      frameDuration_(frameDuration),
      smoothing_(smoothing),
      decoded_(decoded),
      control_(control),
      thread_([this](std::stop_token stop) { run(stop); }) {}

void ExportDecodeStage::run(std::stop_token stop) {
    nameThisThread("export decode");
    control_.guarded([&] {
        auto reader = CompositionVideoReader::make(composition_, frameDuration_);
        if (!reader) {
            control_.fail(
                MediaError(MediaErrorKind::decode, "cannot read the composition's video"));
            return;
        }
        // The renderer samples the decoder's planes itself.
        reader->setPlanarFrames(true);
        reader->setSmoothing(smoothing_);
        while (!control_.stopping() && !stop.stop_requested()) {
            auto frame = reader->nextFrame();
            if (!frame)
                break;
            if (!decoded_.push(std::move(*frame), stop))
                break;
        }
        if (auto error = reader->error())
            control_.fail(error->within("reading the video failed"));
    });
    decoded_.close();
}

}  // namespace vantro::ff
