/*
 * Lends pictures to the drawing side and grows only when none is free: take scans the pool for a
 * frame nobody else references, giveBack drops the encoder side's reference, and abort ends the
 * waiting.
 */
#include "Media/ffmpeg/FFmpegExportPicturePool.h"

#include "Media/ffmpeg/FFmpegEncoderVideo.h"

namespace vantro::ff {

ExportPicturePool::ExportPicturePool(int width, int height, size_t capacity)
    : width_(width), height_(height), capacity_(capacity) {}

AVFrame* ExportPicturePool::take(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    AVFrame* free = nullptr;
    const bool ready = returned_.wait(lock, stop, [&] {
        for (auto& p : pictures_)
            if (av_frame_is_writable(p.get()))
                return (free = p.get()) != nullptr;
        return pictures_.size() < capacity_ || aborted_;
    });
    if (free || !ready || aborted_)
        return free;
    auto p = VideoEncoder::makePicture(width_, height_);
    if (!p)
        return nullptr;
    pictures_.push_back(std::move(p));
    return pictures_.back().get();
}

void ExportPicturePool::giveBack(FramePtr& picture) {
    {
        std::lock_guard lock(mutex_);
        // Released under the lock, so the change cannot fall between take's check and its sleep,
        // where the notify would be lost.
        picture.reset();
    }
    returned_.notify_one();
}

void ExportPicturePool::abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    returned_.notify_all();
}

}  // namespace vantro::ff
