#pragma once

#include <cstdint>
#include <string>

#include "Media/MediaError.h"
#include "Media/MediaTime.h"
#include "Media/ffmpeg/FFmpegEncoderAudio.h"
#include "Media/ffmpeg/FFmpegEncoderVideo.h"
#include "Media/ffmpeg/FFmpegMuxer.h"

namespace vantro::ff {

// The movie an export writes: H.264 High at constant quality and, with sound, AAC-LC stereo,
// interleaved into a QuickTime or MPEG-4 file. One thread at a time (the export's encode thread).
class ExportMovie {
  public:
    ExportMovie() = default;
    ExportMovie(const ExportMovie&) = delete;  // the sinks point at this movie
    ExportMovie& operator=(const ExportMovie&) = delete;

    struct Settings {
        std::string path;
        std::string muxer = "mov";  // FFmpeg's name of the container
        int width = 0, height = 0;  // even
        MediaTime frameDuration;
        int crf = 18;
        std::string preset = "veryfast";
        bool withSound = false;
        int sampleRate = 48000;
        bool faststart = false;  // the index before the media
    };

    // Creates the file, opens the encoders and writes the header.
    MediaStatus open(const Settings& settings);
    // Picture number `index`, a picture of VideoEncoder::makePicture at the movie's size.
    MediaStatus writePicture(AVFrame* picture, int64_t index);
    // Interleaved stereo float at the sample rate, following what was written before.
    MediaStatus writeSound(const float* interleavedStereo, int frames);
    // Drains the encoders, writes the index and closes the file.
    MediaStatus finish();

  private:
    MediaStatus addStreams();

    Muxer muxer_;
    VideoEncoder video_;
    AudioEncoder audio_;
    bool withSound_ = false;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    const PacketSink videoSink_ = [this](AVPacket* p) {
        return muxer_.write(p, videoStream_, video_.timeBase());
    };
    const AudioEncoder::Sink soundSink_ = [this](AVPacket* p) {
        return muxer_.write(p, audioStream_, audio_.timeBase());
    };
};

}  // namespace vantro::ff
