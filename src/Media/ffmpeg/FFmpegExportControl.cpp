#include "Media/ffmpeg/FFmpegExportControl.h"

namespace vantro::ff {

void ExportControl::fail(const MediaError& error) {
    // A library's allocation that failed says so in the picture size's words, its own after them.
    if (error.kind() == MediaErrorKind::outOfMemory) {
        const MediaError memory = outOfMemory();
        keep(MediaError(memory.kind(), memory.message() + " (" + error.message() + ")"));
    } else {
        keep(error);
    }
}

void ExportControl::keep(const MediaError& error) {
    {
        std::lock_guard lock(errorMutex_);
        if (!error_)
            error_ = error;
    }
    failed_ = true;
    wake();
}

void ExportControl::cancel() {
    Phase running = Phase::running;
    if (phase_.compare_exchange_strong(running, Phase::cancelled))
        wake();
}

bool ExportControl::commit() {
    Phase running = Phase::running;
    return !failed_ && phase_.compare_exchange_strong(running, Phase::committed);
}

std::optional<MediaError> ExportControl::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void ExportControl::setWake(std::function<void()> wake) {
    std::lock_guard lock(wakeMutex_);
    wake_ = std::move(wake);
    // A stop just before this call had no wake to run, so it is made up for here. Both sides may
    // fire, so the wake must bear being called twice.
    if (wake_ && stopping())
        wake_();
}

void ExportControl::wake() {
    std::lock_guard lock(wakeMutex_);
    if (wake_)
        wake_();
}

void ExportControl::setPictureSize(int width, int height) {
    width_ = width;
    height_ = height;
    // 4:2:0 takes one and a half bytes per pixel: 1920x1080 gives 3110400. Widening first avoids
    // int overflow.
    frameBytes_ = int64_t{width} * height * 3 / 2;
}

MediaError ExportControl::outOfMemory() const {
    const int64_t bytes = frameBytes_.load();
    return MediaError(MediaErrorKind::outOfMemory,
                      "not enough memory to export " +
                          (bytes > 0 ? "pictures of " + std::to_string(width_.load()) + "x" +
                                           std::to_string(height_.load())
                                     : std::string("this video")));
}

}  // namespace vantro::ff
