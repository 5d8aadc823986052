#pragma once

#include <cstdint>
#include <string>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// One stream of a file, demuxed alone, with its decoder open.
struct OpenedStream {
    FormatInputPtr format;
    CodecContextPtr codec;
    AVStream* stream = nullptr;
    // Source time zero in the stream's time base: the file's start, shared by all its tracks.
    int64_t originTicks = 0;
};

// Opens stream `streamIndex` of `path`, which must be of `type`; the other streams' packets are
// skipped in the container. `decoderThreads` > 1 decodes several pictures at once. Fails at the
// first step that does.
MediaResult<OpenedStream> openStream(const std::string& path, int streamIndex, AVMediaType type,
                                     int decoderThreads);

}  // namespace vantro::ff
