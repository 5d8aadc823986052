#include "Media/ffmpeg/FFmpegExportMovie.h"

namespace vantro::ff {
namespace {

// Constant quality, visually transparent for phone footage.
constexpr int kCRF = 18;
// Measured with libx264 at CRF 18 on 10 s of 1080p30 (testsrc2), two cores: ultrafast 2.1 s
// (SSIM 0.9995, 25 MB), superfast 3.1 s (18 MB), veryfast 3.9 s (SSIM 0.9976, 10.8 MB), faster
// 6.3 s (0.9982, 11.7 MB), medium 8.4 s (0.9984, 12.1 MB). veryfast is 2.2x quicker than medium
// for an SSIM difference nobody sees at this CRF, and gives the smallest file; the faster presets
// double the size. The user waits for every save, so the wait is what is worth buying down.
constexpr const char* kPreset = "veryfast";
constexpr int64_t kAudioBitRate = 256000;

}  // namespace

MediaStatus ExportMovie::open(const Settings& s) {
    withSound_ = s.withSound;
    if (MediaStatus opened = muxer_.open(s.path); !opened)
        return opened;
    if (MediaStatus opened = video_.open({s.width, s.height, s.frameDuration, kCRF, kPreset, true});
        !opened)
        return opened;
    if (withSound_) {
        if (MediaStatus opened = audio_.open(s.sampleRate, kAudioBitRate, true); !opened)
            return opened;
    }
    if (MediaStatus added = addStreams(); !added)
        return added;
    return muxer_.writeHeader(s.faststart);
}

MediaStatus ExportMovie::addStreams() {
    auto video = muxer_.addStream(video_.context());
    if (!video)
        return video.error();
    videoStream_ = *video;
    if (!withSound_)
        return {};
    auto audio = muxer_.addStream(audio_.context());
    if (!audio)
        return audio.error();
    audioStream_ = *audio;
    return {};
}

MediaStatus ExportMovie::writePicture(AVFrame* picture, int64_t index) {
    return video_.encodePicture(picture, index, videoSink_);
}

MediaStatus ExportMovie::writeSound(const float* interleavedStereo, int frames) {
    return audio_.encode(interleavedStereo, frames, soundSink_);
}

MediaStatus ExportMovie::finish() {
    if (withSound_) {
        if (MediaStatus drained = audio_.finish(soundSink_); !drained)
            return drained;
    }
    if (MediaStatus drained = video_.finish(videoSink_); !drained)
        return drained;
    return muxer_.finish();
}

}  // namespace vantro::ff
