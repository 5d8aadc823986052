#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantro::artwork {

// An ffmpeg process that encodes raw RGBA frames written to its standard input into an H.264
// QuickTime movie (yuv420p, a keyframe every 15 frames so that grabbing any frame stays cheap).
// Started without a shell; the arguments are passed as they are.
class EncoderPipe {
  public:
    EncoderPipe(const std::string& ffmpeg, const std::string& output, int width, int height,
                int fps);
    ~EncoderPipe();
    EncoderPipe(const EncoderPipe&) = delete;
    EncoderPipe& operator=(const EncoderPipe&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(const std::vector<uint8_t>& rgba);
    // Closes the input and waits; true when ffmpeg succeeded.
    bool finish();

  private:
    int fd_ = -1;
    int pid_ = -1;
};

}  // namespace vantro::artwork
