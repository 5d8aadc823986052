#include "Media/ffmpeg/FFmpegExportRenderStage.h"

#include <string>

#include "Core/ThreadName.h"
#include "Imaging/Renderer.h"

namespace vantro::ff {

ExportRenderStage::ExportRenderStage(const VideoComposition& video, Target target,
                                     DecodedFrames& decoded, ExportPicturePool& pool,
                                     RenderedFrames& rendered, ExportControl& control)
    : video_(video),
      target_(target),
      decoded_(decoded),
      pool_(pool),
      rendered_(rendered),
      control_(control),
      thread_([this](std::stop_token stop) { run(stop); }) {}

void ExportRenderStage::run(std::stop_token stop) {
    nameThisThread("export render");
    control_.guarded([&] {
        while (auto frame = decoded_.pop(stop)) {
            if (!render(*frame, stop))
                break;
        }
    });
    lastPicture_.reset();
    // Reached after a failure too; without it the encoding side would wait for a picture that
    // never comes.
    rendered_.close();
}

bool ExportRenderStage::render(const CompositionVideoReader::Frame& frame, std::stop_token stop) {
    const Rect area = Rect::make(0, 0, video_.renderSize().width, video_.renderSize().height);
    VideoCompositionRequest request{
        displayOrientedImage(frame.codedImage(), frame.preferredTransform), frame.outputTime};
    Image image = video_.apply(request);
    AffineTransform map;
    const PlanarPicture* direct =
        Renderer::directPlanarSource(image, area, target_.width, target_.height, &map);
    const bool fromDecoded = direct && direct == frame.planar.get();
    if (fromDecoded && lastPicture_ && frame.planar == lastSource_ && map == lastMap_)
        return handOverAgain(stop);

    AVFrame* picture = pool_.take(stop);
    // A stopped export wakes the wait without a picture: that is no failure.
    if (!picture && stopped(stop))
        return false;
    FramePtr handed(picture ? av_frame_clone(picture) : nullptr);
    if (!handed)
        return outOfMemory();
    // The renderer writes the encoder's 4:2:0 planes directly: no RGBA frame, no conversion pass.
    if (!Renderer::shared().renderYUV420(
            image, area, target_.width, target_.height, picture->data[0], picture->linesize[0],
            picture->data[1], picture->linesize[1], picture->data[2], picture->linesize[2])) {
        control_.fail(MediaError(MediaErrorKind::other,
                                 "rendering frame " + std::to_string(index_) + " failed"));
        return false;
    }
    lastPicture_.reset();
    if (target_.reuse && fromDecoded) {
        lastSource_ = frame.planar;
        lastMap_ = map;
        lastPicture_.reset(av_frame_clone(handed.get()));
    } else {
        lastSource_.reset();
    }
    return rendered_.push({index_++, std::move(handed)}, stop);
}

bool ExportRenderStage::handOverAgain(std::stop_token stop) {
    FramePtr again(av_frame_clone(lastPicture_.get()));
    if (!again)
        return outOfMemory();
    return rendered_.push({index_++, std::move(again)}, stop);
}

bool ExportRenderStage::outOfMemory() {
    control_.fail(MediaError(MediaErrorKind::outOfMemory,
                             "out of memory for frame " + std::to_string(index_)));
    return false;
}

}  // namespace vantro::ff
