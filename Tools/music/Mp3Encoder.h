#pragma once

#include <sys/types.h>
#include <string>

namespace vantro::music {

// Feeds 44.1 kHz stereo float samples to an ffmpeg process that writes a 128 kbit/s mp3. The
// process is started without a shell, so no path is ever parsed as a command.
class Mp3Encoder {
  public:
    Mp3Encoder(const std::string& ffmpeg, const std::string& outputPath, int sampleRate);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    bool ok() const { return pid_ > 0 && fd_ >= 0 && !failed_; }
    bool write(const float* interleaved, size_t frames);
    // Closes the input and waits for the encoder; true when it succeeded.
    bool finish();

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace vantro::music
