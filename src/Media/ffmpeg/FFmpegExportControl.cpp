#include "Media/ffmpeg/FFmpegExportControl.h"

#include <algorithm>
#include <cstdlib>

namespace vantro::ff {

void ExportControl::fail(const MediaError& error) {
    const std::string memory = outOfMemory().message();
    const std::string& text = error.message();
    const bool explained = text.compare(0, memory.size(), memory) == 0;
    const bool noMemory = !explained && !memoryToSpare();
    {
        std::lock_guard lock(errorMutex_);
        if (!error_)
            error_ = noMemory ? MediaError(memory + " (" + text + ")") : error;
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
    frameBytes_ = int64_t{width} * height * 3 / 2;
}

MediaError ExportControl::outOfMemory() const {
    const int64_t bytes = frameBytes_.load();
    return MediaError("not enough memory to export " +
                      (bytes > 0 ? "pictures of " + std::to_string(width_.load()) + "x" +
                                       std::to_string(height_.load())
                                 : std::string("this video")));
}

// Whether a few more pictures would still fit: asked after a failure only.
bool ExportControl::memoryToSpare() const {
    const int64_t bytes = std::max<int64_t>(frameBytes_.load(), int64_t{1} << 20) * 4;
    void* probe = std::malloc(static_cast<size_t>(bytes));
    std::free(probe);
    return probe != nullptr;
}

}  // namespace vantro::ff
