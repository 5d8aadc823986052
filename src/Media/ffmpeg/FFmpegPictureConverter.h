#pragma once

#include <memory>

#include "Imaging/PixelBuffer.h"
#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// Turns decoded pictures into RGBA8 bitmaps (top row first), optionally scaled. Keeps one
// scaler, rebuilt only when the picture format or the sizes change. One thread at a time.
class PictureConverter {
  public:
    // `width` × `height` of 0 keeps the picture's size; never null when it succeeds. Fails when
    // swscale refuses the format.
    MediaResult<std::shared_ptr<PixelBuffer>> convert(const AVFrame* frame, int width = 0,
                                                      int height = 0);

  private:
    SwsPtr sws_;
};

// The largest size within maxWidth × maxHeight with the proportions of width × height (never
// enlarged); a zero maximum leaves that direction free. Components rounded, at least 1; a side
// that falls less than a pixel short of a whole-pixel maximum takes the maximum.
void fitWithin(int width, int height, double maxWidth, double maxHeight, int* outWidth,
               int* outHeight);

}  // namespace vantro::ff
