/*
 * Divides a fixed byte budget by the size of one 4:2:0 picture and shares the result between two
 * queues and a pool.
 */
#include "Media/ffmpeg/FFmpegPictureBudget.h"

#include <algorithm>

namespace vantro::ff {

namespace {

constexpr int64_t kMaxQueuePictures = 4;

}  // namespace

PictureSlots pictureSlots(int width, int height) {
    const int64_t bytes =
        std::max<int64_t>(1, int64_t{std::max(width, 1)} * std::max(height, 1) * 3 / 2);
    const int64_t fit = kPictureBudgetBytes / bytes;
    PictureSlots s;
    s.queued = static_cast<size_t>(std::clamp<int64_t>((fit - 2) / 3, 1, kMaxQueuePictures));
    s.pool = s.queued + (fit >= 8 ? 2 : 1);
    // At 3840×2160, fit is 5: 2 + 2 + 1 just passes, so pool becomes 3.
    s.reuse = static_cast<int64_t>(2 * s.queued + s.pool + 1) <= fit;
    if (s.reuse)
        ++s.pool;
    return s;
}

}  // namespace vantro::ff
