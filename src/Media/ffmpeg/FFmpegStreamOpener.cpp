#include "Media/ffmpeg/FFmpegStreamOpener.h"

#include "Media/ffmpeg/FFmpegPictureBudget.h"

#include "Media/ffmpeg/FFmpegInput.h"

namespace vantro::ff {

MediaResult<OpenedStream> openStream(const std::string& path, int streamIndex, AVMediaType type,
                                     int decoderThreads) {
    const std::string kind = type == AVMEDIA_TYPE_AUDIO ? "audio" : "video";
    auto input = openInputFile(path);
    if (!input)
        return input.error();
    OpenedStream s;
    s.format = std::move(*input);
    AVFormatContext* raw = s.format.get();
    if (streamIndex < 0 || streamIndex >= static_cast<int>(raw->nb_streams) ||
        raw->streams[streamIndex]->codecpar->codec_type != type)
        return MediaError(MediaErrorKind::invalid,
                          path + " has no " + kind + " stream " + std::to_string(streamIndex));
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != streamIndex)
            raw->streams[i]->discard = AVDISCARD_ALL;
    }
    s.stream = raw->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(s.stream->codecpar->codec_id);
    if (!codec)
        return MediaError(MediaErrorKind::unsupported,
                          path + ": no decoder for " +
                              std::string(avcodec_get_name(s.stream->codecpar->codec_id)));
    s.codec.reset(avcodec_alloc_context3(codec));
    if (!s.codec)
        return MediaError(MediaErrorKind::outOfMemory, "out of memory");
    int rc = avcodec_parameters_to_context(s.codec.get(), s.stream->codecpar);
    if (rc < 0)
        return MediaError(errorKind(rc, MediaErrorKind::unsupported), path + ": " + errorText(rc));
    s.codec->pkt_timebase = s.stream->time_base;
    if (type == AVMEDIA_TYPE_VIDEO)
        decoderThreads = budgetedDecoderThreads(s.codec->width, s.codec->height, decoderThreads);
    if (decoderThreads > 1) {
        s.codec->thread_count = decoderThreads;
        s.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    rc = avcodec_open2(s.codec.get(), codec, nullptr);
    if (rc < 0)
        return MediaError(errorKind(rc, MediaErrorKind::unsupported),
                          path + ": cannot open the " + kind + " decoder: " + errorText(rc));
    if (raw->start_time != AV_NOPTS_VALUE)
        s.originTicks = av_rescale_q(raw->start_time, AV_TIME_BASE_Q, s.stream->time_base);
    else if (s.stream->start_time != AV_NOPTS_VALUE)
        s.originTicks = s.stream->start_time;
    return s;
}

}  // namespace vantro::ff
