#include "Media/ffmpeg/FFmpegExportMovie.h"

#include "Media/ExportSettings.h"

namespace vantro::ff {
namespace {}  // namespace

MediaStatus ExportMovie::open(const Settings& s) {
    withSound_ = s.withSound;
    if (MediaStatus opened = muxer_.open(s.path, s.muxer); !opened)
        return opened;
    if (MediaStatus opened =
            video_.open({s.width, s.height, s.frameDuration, s.crf, s.preset, true});
        !opened)
        return opened;
    if (withSound_) {
        if (MediaStatus opened = audio_.open(s.sampleRate, kExportAudioBitRate, true); !opened)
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
