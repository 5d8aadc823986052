#include "Media/ffmpeg/FFmpegExportPipeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Media/ffmpeg/FFmpegExportDecodeStage.h"
#include "Media/ffmpeg/FFmpegExportPicturePool.h"
#include "Media/ffmpeg/FFmpegExportRenderStage.h"
#include "Media/ffmpeg/FFmpegExportSound.h"
#include "Media/ffmpeg/FFmpegPictureBudget.h"

namespace vantro::ff {
namespace {

// While it lives, a stop of the export wakes everything the pipeline's threads wait on.
class WakeOnStop {
  public:
    WakeOnStop(ExportControl& control, DecodedFrames& decoded, RenderedFrames& rendered,
               ExportPicturePool& pool)
        : control_(control) {
        control_.setWake([&decoded, &rendered, &pool] {
            decoded.abort();
            rendered.abort();
            pool.abort();
        });
    }
    // Runs before the queues and the pool go, whose references the wake holds.
    ~WakeOnStop() { control_.setWake(nullptr); }
    WakeOnStop(const WakeOnStop&) = delete;
    WakeOnStop& operator=(const WakeOnStop&) = delete;

  private:
    ExportControl& control_;
};

// The encoding side: takes the rendered pictures in order, the sound up to each picture's end
// first, and hands every picture back to the pool. The number of pictures written.
int64_t encodePictures(const ExportJob& job, ExportMovie& movie, ExportControl& control,
                       RenderedFrames& rendered, ExportPicturePool& pool,
                       std::optional<ExportSound>& sound, std::atomic<float>& progress) {
    const MediaTime frameDuration = job.video.frameDuration();
    // Only an estimate for the progress. 10 s at 1/30 s is 300; taking off 1e-9 keeps a quotient
    // such as 300.0000000001 from becoming 301, and the minimum of 1 keeps the later division
    // defined.
    const double expectedFrames =
        std::max(1.0, std::ceil(job.duration.seconds() / frameDuration.seconds() - 1e-9));
    int64_t frames = 0;
    while (auto frame = rendered.pop()) {
        if (control.stopping())
            break;
        // Frame 29 at 1/30 s ends at 30/30, so one second of sound goes first.
        const MediaTime end =
            MediaTime::make((frame->index + 1) * frameDuration.value, frameDuration.timescale);
        MediaStatus written =
            sound ? sound->writeUntil(ExportSound::samplesOf(end), movie) : MediaStatus();
        if (written)
            written = movie.writePicture(frame->picture.get(), frame->index);
        // Before the error check, so that the picture returns to the pool whether or not writing
        // worked.
        pool.giveBack(frame->picture);
        if (!written) {
            control.fail(written.error());
            break;
        }
        ++frames;
        progress = static_cast<float>(std::min(0.99, frames / expectedFrames));
    }
    return frames;
}

}  // namespace

void runExportPipeline(const ExportJob& job, ExportMovie& movie, ExportControl& control,
                       std::atomic<float>& progress) {
    // Decoded pictures come at the source's size, which may be far larger than the movie's.
    const Size source = job.video.renderSize();
    const bool sourceLarger = source.width * source.height > double(job.width) * job.height;
    const PictureSlots slots =
        sourceLarger ? pictureSlots(static_cast<int>(source.width), static_cast<int>(source.height))
                     : pictureSlots(job.width, job.height);
    DecodedFrames decoded(slots.queued);
    RenderedFrames rendered(slots.queued);
    ExportPicturePool pool(job.width, job.height, slots.pool);
    WakeOnStop wake(control, decoded, rendered, pool);
    // Declared after what they use, so they are joined before it goes, on every way out.
    ExportDecodeStage decode(job.composition, job.video.frameDuration(), decoded, control,
                             job.video.smoothing());
    ExportRenderStage render(job.video, {job.width, job.height, slots.reuse}, decoded, pool,
                             rendered, control);
    std::optional<ExportSound> sound;
    int64_t frames = 0;
    control.guarded([&] {
        if (job.withSound)
            sound.emplace(job.composition, job.mix, job.duration, control);
        frames = encodePictures(job, movie, control, rendered, pool, sound, progress);
    });
    decode.join();
    render.join();
    if (control.stopping())
        return;
    if (frames == 0) {
        control.fail(MediaError(MediaErrorKind::decode, "the composition gave no video frames"));
        return;
    }
    control.guarded([&] {
        MediaStatus finished = sound ? sound->writeRest(movie) : MediaStatus();
        if (finished && !control.stopping())
            finished = movie.finish();
        if (!finished)
            control.fail(finished.error());
    });
}

}  // namespace vantro::ff
