#pragma once

#include <optional>
#include <string>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// Writes encoded packets into a movie file (QuickTime or MPEG-4). A failure (folder missing, disk
// full) is returned by the step it happened in, and the first one is remembered until finish(); the
// file is closed on destruction whatever happened.
class Muxer {
  public:
    Muxer() = default;
    ~Muxer();
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // Prepares a movie at `path` (nothing is written yet); `muxer` is FFmpeg's name of the
    // container ("mov", "mp4").
    MediaStatus open(const std::string& path, const std::string& muxer);
    // A stream for an encoder's output.
    MediaResult<AVStream*> addStream(const AVCodecContext* encoder);
    // Writes the header; `faststart` puts the index before the media (a second pass at the end).
    MediaStatus writeHeader(bool faststart);
    // Takes the packet (rescaled from `encoderTimeBase` into the stream's) and interleaves it.
    MediaStatus write(AVPacket* packet, AVStream* stream, AVRational encoderTimeBase);
    // Writes the index and closes the file; the first failure of the whole movie when anything
    // failed along the way.
    MediaStatus finish();

  private:
    MediaError fail(const std::string& what, int code);
    void closeFile();

    FormatOutputPtr format_;
    bool headerWritten_ = false;
    bool finished_ = false;
    std::optional<MediaError> firstFailure_;
};

}  // namespace vantro::ff
