#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Media/Asset.h"
#include "Media/ffmpeg/FFmpegAudioLength.h"
#include "Media/ffmpeg/FFmpegBackend.h"
#include "Media/ffmpeg/FFmpegInput.h"
#include "Media/ffmpeg/FFmpegOrientation.h"
#include "Media/ffmpeg/FFmpegPictureBudget.h"
#include "Media/ffmpeg/FFmpegPtr.h"
#include "Media/ffmpeg/FFmpegTime.h"

namespace vantro {
namespace {

// Demuxers that read still pictures. A single PNG or JPEG opens as a one-frame "video", which
// must not pass for a movie.
bool isStillImageFormat(const AVInputFormat* format) {
    if (!format || !format->name)
        return false;
    std::string_view name = format->name;
    if (name == "image2" || name == "gif" || name == "mjpeg" || name == "webp")
        return true;
    // FFmpeg names its single-image demuxers like "png_pipe". The length test comes first because
    // size() - 5 would wrap around for shorter names.
    return name.size() > 5 && name.substr(name.size() - 5) == "_pipe";
}

MediaTime streamDuration(const AVStream* st, const AVFormatContext* fmt) {
    // Ticks count in the stream's own time base: 900000 ticks of 1/90000 s are 10 s.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return ff::timeOfTicks(st->duration, st->time_base);
    // The container's duration counts in units of AV_TIME_BASE, not in the stream's time base. If
    // both are unknown the result is zero, and compositionOfAsset leaves such a track out.
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        return MediaTime::make(fmt->duration, AV_TIME_BASE);
    return MediaTime::zero();
}

double frameRateOf(const AVStream* st) {
    AVRational r = st->avg_frame_rate;
    // The average rate is 0/0 when FFmpeg does not know it; its guessed base rate is the second
    // choice. A result of 0 means unknown.
    if (r.num <= 0 || r.den <= 0)
        r = st->r_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        return 0;
    return av_q2d(r);
}

// Honest files end within a frame or two of their claim; only a larger gap is corrected.
constexpr double kShortOfClaimSeconds = 0.5;

// Where the streams really end: a header may claim far more than the file holds. Reads the
// packets from the last key frame before the claimed end; nothing when that cannot be found.
std::vector<std::optional<MediaTime>> lastPacketEnds(AVFormatContext* fmt, MediaTime claimed) {
    std::vector<std::optional<MediaTime>> ends(fmt->nb_streams);
    std::vector<int64_t> best(fmt->nb_streams, AV_NOPTS_VALUE);
    const int64_t target = av_rescale(claimed.value, AV_TIME_BASE, claimed.timescale);
    if (avformat_seek_file(fmt, -1, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(fmt, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
        return ends;
    ff::PacketPtr packet(av_packet_alloc());
    // Bounded: a file with far more packets after that point is not short of its claim.
    for (int read = 0; packet && read < 20000 && av_read_frame(fmt, packet.get()) >= 0; ++read) {
        const auto i = static_cast<size_t>(packet->stream_index);
        const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (i < best.size() && start != AV_NOPTS_VALUE) {
            const int64_t end = start + std::max<int64_t>(packet->duration, 0);
            if (best[i] == AV_NOPTS_VALUE || end > best[i])
                best[i] = end;
        }
        av_packet_unref(packet.get());
    }
    for (size_t i = 0; i < best.size(); ++i) {
        if (best[i] == AV_NOPTS_VALUE)
            continue;
        const AVStream* st = fmt->streams[i];
        const int64_t begin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        if (best[i] > begin)
            ends[i] = ff::timeOfTicks(best[i] - begin, st->time_base);
    }
    return ends;
}

std::shared_ptr<Asset> failed(const std::string& path, MediaError why) {
    return std::make_shared<Asset>(
        path, MediaTime::zero(), std::vector<std::shared_ptr<const AssetTrack>>{}, std::move(why));
}

}  // namespace

std::shared_ptr<Asset> ff::openAsset(const std::string& path) {
    if (path.empty())
        return failed(path, MediaError(MediaErrorKind::invalid, "no file given"));
    auto input = ff::openInputFile(path);
    if (!input)
        return failed(path, input.error());
    ff::FormatInputPtr fmt = std::move(*input);
    if (isStillImageFormat(fmt->iformat))
        return failed(
            path, MediaError(MediaErrorKind::unsupported, path + " is a still image, not a movie"));

    std::vector<std::shared_ptr<const AssetTrack>> tracks;
    MediaTime duration = MediaTime::zero();
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVCodecParameters* par = st->codecpar;
        auto track = std::make_shared<AssetTrack>();
        track->assetURL = path;
        track->trackID = static_cast<int32_t>(i) + 1;
        track->streamIndex = static_cast<int>(i);
        bool decodable = avcodec_find_decoder(par->codec_id) != nullptr;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && decodable &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) && par->width > 0 && par->height > 0) {
            // Cover art of a music file is a picture too; it is not a video track.
            track->mediaType = MediaType::video;
            track->naturalSize = {static_cast<double>(par->width),
                                  static_cast<double>(par->height)};
            track->preferredTransform = ff::preferredTransformOf(st);
            track->nominalFrameRate = frameRateOf(st);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && decodable && par->sample_rate > 0) {
            track->mediaType = MediaType::audio;
            track->sampleRate = par->sample_rate;
            track->channelCount = par->ch_layout.nb_channels;
        }
        if (track->mediaType != MediaType::other) {
            track->timeRange = {MediaTime::zero(), streamDuration(st, fmt.get())};
            if (duration < track->timeRange.end())
                duration = track->timeRange.end();
        }
        tracks.push_back(std::move(track));
    }

    bool usable = false, hasVideo = false;
    for (const auto& t : tracks) {
        usable = usable || t->mediaType != MediaType::other;
        hasVideo = hasVideo || t->mediaType == MediaType::video;
    }
    if (!usable)
        return failed(path, MediaError(MediaErrorKind::unsupported,
                                       path + " has no audio or video that can be decoded"));
    for (const auto& t : tracks) {
        if (t->mediaType != MediaType::video)
            continue;
        if (auto why =
                ff::pictureRefusal(static_cast<int>(t->naturalSize.width),
                                   static_cast<int>(t->naturalSize.height), ff::physicalMemory()))
            return failed(path, MediaError(MediaErrorKind::unsupported, *why));
        break;
    }
    if (hasVideo && duration > MediaTime::zero()) {
        // A track that ends well before its claimed length lasts what it holds.
        const auto ends = lastPacketEnds(fmt.get(), duration);
        duration = MediaTime::zero();
        for (auto& t : tracks) {
            if (t->mediaType == MediaType::other)
                continue;
            const auto& end = ends[static_cast<size_t>(t->streamIndex)];
            if (end && end->seconds() + kShortOfClaimSeconds < t->timeRange.end().seconds()) {
                auto real = std::make_shared<AssetTrack>(*t);
                real->timeRange.duration = *end;
                t = std::move(real);
            }
            if (duration < t->timeRange.end())
                duration = t->timeRange.end();
        }
    }
    if (!hasVideo) {
        // A sound file (music) lasts what it decodes to, so that repeating it leaves no gap: an
        // MP3's container length counts the encoder's delay and padding. Its packets are counted,
        // which costs a read of the file but no decoding.
        duration = MediaTime::zero();
        for (auto& t : tracks) {
            if (t->mediaType != MediaType::audio)
                continue;
            if (auto samples = ff::decodedAudioSamples(path, fmt.get(), t->streamIndex)) {
                auto exact = std::make_shared<AssetTrack>(*t);
                exact->timeRange.duration = MediaTime::make(*samples, exact->sampleRate);
                t = std::move(exact);
            }
            if (duration < t->timeRange.end())
                duration = t->timeRange.end();
        }
    }
    return std::make_shared<Asset>(path, duration, std::move(tracks), std::nullopt);
}

}  // namespace vantro
