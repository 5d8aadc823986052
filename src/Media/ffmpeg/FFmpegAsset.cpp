#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Media/Asset.h"
#include "Media/ffmpeg/FFmpegAudioLength.h"
#include "Media/ffmpeg/FFmpegInput.h"
#include "Media/ffmpeg/FFmpegOrientation.h"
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
    return name.size() > 5 && name.substr(name.size() - 5) == "_pipe";
}

MediaTime streamDuration(const AVStream* st, const AVFormatContext* fmt) {
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return ff::timeOfTicks(st->duration, st->time_base);
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        return MediaTime::make(fmt->duration, AV_TIME_BASE);
    return MediaTime::zero();
}

double frameRateOf(const AVStream* st) {
    AVRational r = st->avg_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        r = st->r_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        return 0;
    return av_q2d(r);
}

std::shared_ptr<Asset> failed(const std::string& path, MediaError why) {
    return std::make_shared<Asset>(
        path, MediaTime::zero(), std::vector<std::shared_ptr<const AssetTrack>>{}, std::move(why));
}

}  // namespace

std::shared_ptr<Asset> Asset::assetWithURL(const std::string& path) {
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
