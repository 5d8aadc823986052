#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
// skipped in the container. `decoderThreads` > 1 decodes several pictures at once. Nothing and a
// message when any step fails.
std::optional<OpenedStream> openStream(const std::string& path, int streamIndex, AVMediaType type,
                                       int decoderThreads, std::string* error);

}  // namespace vantro::ff
