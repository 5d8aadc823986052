#pragma once

#include <string>

#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// Writes encoded packets into a QuickTime movie file. Every failure (folder missing, disk full)
// is kept in error(); the file is closed on destruction whatever happened.
class Muxer {
  public:
    Muxer() = default;
    ~Muxer();
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // Prepares a .mov at `path` (nothing is written yet). False with error() on failure.
    bool open(const std::string& path);
    // A stream for an encoder's output; nullptr on failure.
    AVStream* addStream(const AVCodecContext* encoder);
    // Writes the header; `faststart` puts the index before the media (a second pass at the end).
    bool writeHeader(bool faststart);
    // Takes the packet (rescaled from `encoderTimeBase` into the stream's) and interleaves it.
    bool write(AVPacket* packet, AVStream* stream, AVRational encoderTimeBase);
    // Writes the index and closes the file; false when anything failed along the way.
    bool finish();
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& what, int code);
    void closeFile();

    FormatOutputPtr format_;
    bool headerWritten_ = false;
    bool finished_ = false;
    std::string error_;
};

}  // namespace vantro::ff
