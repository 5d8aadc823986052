#include "Engine/MovieReadBack.h"

#include <algorithm>
#include <cmath>

#include "Media/Asset.h"
#include "Media/ImageGenerator.h"

namespace vantro {

namespace {

constexpr double kLengthSlackSeconds = 0.2;

}  // namespace

std::optional<std::string> movieReadBackFault(const std::string& path, MediaTime expectedDuration) {
    const auto movie = Asset::assetWithURL(path);
    if (!movie || movie->error())
        return "it does not open as a movie" +
               (movie && movie->error() ? ": " + movie->error()->message() : std::string());
    const auto picture = movie->firstTrack(MediaType::video);
    if (!picture)
        return std::string("it holds no picture");
    const double seconds = picture->timeRange.end().seconds();
    if (std::fabs(seconds - expectedDuration.seconds()) > kLengthSlackSeconds)
        return "its picture lasts " + std::to_string(seconds) + " s instead of " +
               std::to_string(expectedDuration.seconds()) + " s";
    const auto frames = ImageGenerator::make(movie);
    frames->setMaximumSize(Size{64, 64});
    frames->setRequestedTimeToleranceBefore(MediaTime::makeWithSeconds(1, 600));
    frames->setRequestedTimeToleranceAfter(MediaTime::zero());
    const MediaTime first = picture->timeRange.start;
    const MediaTime last =
        MediaTime::makeWithSeconds(std::max(first.seconds(), seconds - 0.01), 600);
    for (const MediaTime at : {first, last}) {
        if (auto frame = frames->copyPixels(at, nullptr); !frame)
            return "its picture at " + std::to_string(at.seconds()) +
                   " s does not decode: " + frame.error().message();
    }
    return std::nullopt;
}

}  // namespace vantro
