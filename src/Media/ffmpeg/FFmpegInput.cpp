#include "Media/ffmpeg/FFmpegInput.h"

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

int openInputFile(const std::string& path, AVFormatContext** context) {
    quietFFmpegLogs();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + path;
    int rc = avformat_open_input(context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    return rc;
}

}  // namespace vantro::ff
