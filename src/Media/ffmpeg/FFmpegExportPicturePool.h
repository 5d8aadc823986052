#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <vector>

#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// The 4:2:0 pictures the export draws into. A picture is free again once the encoder has let go
// of it; with the pool full, drawing waits for that. The reference counts of pooled pictures
// change only under the pool's lock, on both the drawing and the encoding side.
class ExportPicturePool {
  public:
    ExportPicturePool(int width, int height, size_t capacity);

    // Drawing side: a free picture, a new one while the pool has room, or null when the pool was
    // aborted, the stage asked to stop, or memory ran out.
    AVFrame* take(std::stop_token stop);
    // Encoding side: drops its reference to a pooled picture, which may free it for drawing.
    void giveBack(FramePtr& picture);
    // Wakes a waiting take for good.
    void abort();

  private:
    const int width_, height_;
    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any returned_;
    std::vector<FramePtr> pictures_;
    bool aborted_ = false;
};

}  // namespace vantro::ff
