#include "Media/ffmpeg/FFmpegInput.h"

#include "Media/MediaLog.h"

#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace vantro::ff {

void quietFFmpegLogs() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

MediaResult<FormatInputPtr> openInputFile(const std::string& path) {
    quietFFmpegLogs();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + path;
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return MediaError(errorKind(rc, MediaErrorKind::unsupported),
                          "cannot open " + path + ": " + errorText(rc));
    FormatInputPtr format(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0)
        return MediaError(errorKind(rc, MediaErrorKind::decode),
                          "cannot read the streams of " + path + ": " + errorText(rc));
    return format;
}

}  // namespace vantro::ff

namespace vantro {

void silenceMediaLibraryLog() {
    ff::quietFFmpegLogs();  // first, so that its own setting never comes after this one
    av_log_set_level(AV_LOG_QUIET);
}

}  // namespace vantro
