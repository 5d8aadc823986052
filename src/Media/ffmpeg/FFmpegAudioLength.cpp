/*
 * Works out a stream's decoded length by adding up packet durations and subtracting the samples
 * marked for skipping. The overload taking a path puts a process-wide cache in front of that full
 * read, keyed by path, stream, size and modification time.
 */
#include "Media/ffmpeg/FFmpegAudioLength.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace vantro::ff {

std::optional<int64_t> decodedAudioSamples(AVFormatContext* format, int streamIndex) {
    if (!format || streamIndex < 0 || streamIndex >= static_cast<int>(format->nb_streams))
        return std::nullopt;
    const AVStream* stream = format->streams[streamIndex];
    const int rate = stream->codecpar->sample_rate;
    if (rate <= 0)
        return std::nullopt;
    // From the start: probing the streams has read some way in.
    avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0);
    PacketPtr packet = makePacket();
    int64_t ticks = 0, skipped = 0;
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            // One unknown duration would make the sum too short, so no answer is given.
            if (packet->duration <= 0) {
                av_packet_unref(packet.get());
                return std::nullopt;
            }
            ticks += packet->duration;
            size_t size = 0;
            const uint8_t* skip =
                av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            // The side data begins with two little-endian 32-bit counts: samples to skip at the
            // start and at the end.
            if (skip && size >= 8)
                skipped += static_cast<int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
        }
        av_packet_unref(packet.get());
    }
    // Converting the total once avoids rounding per packet. 115200 ticks of 1/44100 s at 44.1 kHz
    // less 1200 skipped gives 114000.
    int64_t samples = av_rescale_q(ticks, stream->time_base, AVRational{1, rate}) - skipped;
    if (samples <= 0)
        return std::nullopt;
    return samples;
}

std::optional<int64_t> decodedAudioSamples(const std::string& path, AVFormatContext* format,
                                           int streamIndex) {
    using Key = std::tuple<std::string, int, uintmax_t, std::filesystem::file_time_type>;
    static std::mutex mutex;
    static std::map<Key, int64_t> known;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // Without size and time there is no key to trust, so the count bypasses the cache.
    if (ec)
        return decodedAudioSamples(format, streamIndex);
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return decodedAudioSamples(format, streamIndex);
    Key key{path, streamIndex, size, modified};
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(key); it != known.end())
            return it->second;
    }
    // Counted outside the lock, so a long read does not block other files; two threads may count
    // the same file and store the same result.
    auto samples = decodedAudioSamples(format, streamIndex);
    // Only a found length is remembered; a failed count is tried again next time.
    if (samples) {
        std::lock_guard lock(mutex);
        known[key] = *samples;
    }
    return samples;
}

}  // namespace vantro::ff
