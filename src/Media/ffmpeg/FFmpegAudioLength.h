#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// The number of samples that decoding stream `streamIndex` gives, counted from its packets
// without decoding: their durations less the encoder's delay and padding the container marks for
// skipping (an MP3's LAME header, an AAC priming edit). Reads the file to its end; nothing when a
// packet has no duration. The format is left at its end.
std::optional<int64_t> decodedAudioSamples(AVFormatContext* format, int streamIndex);

// The same for the file at `path`, remembered for the process while the file keeps its size and
// modification time: the editor probes its music at every rebuild of the composition. Any thread.
std::optional<int64_t> decodedAudioSamples(const std::string& path, AVFormatContext* format,
                                           int streamIndex);

}  // namespace vantro::ff
