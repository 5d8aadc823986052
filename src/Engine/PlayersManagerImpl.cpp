#include "Engine/PlayersManagerImpl.h"

#include <algorithm>
#include <cmath>

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/SegmentManager.h"
#include "Media/Asset.h"

namespace vantro {

std::shared_ptr<PlayersManagerImpl> PlayersManagerImpl::make(
    std::shared_ptr<RedactorMediator> mediator, std::shared_ptr<SegmentManager> segmentManager,
    PlayerFactory factory) {
    if (!factory)
        factory = [](std::shared_ptr<PlayerItem> item) { return Player::make(std::move(item)); };
    std::shared_ptr<PlayersManagerImpl> manager(
        new PlayersManagerImpl(std::move(mediator), std::move(segmentManager), std::move(factory)));
    manager->subscribe();
    return manager;
}

PlayersManagerImpl::PlayersManagerImpl(std::shared_ptr<RedactorMediator> mediator,
                                       std::shared_ptr<SegmentManager> segmentManager,
                                       PlayerFactory factory)
    : redactorMediator_(std::move(mediator)),
      segmentManager_(std::move(segmentManager)),
      factory_(std::move(factory)) {}

PlayersManagerImpl::~PlayersManagerImpl() {
    detach();
}

// The callbacks hold the manager weakly: it owns the hub, so a strong capture stored there would
// keep both alive.
void PlayersManagerImpl::subscribe() {
    std::weak_ptr<PlayersManagerImpl> weak = weak_from_this();
    auto self = shared_from_this();
    redactorMediator_->isPlaying.bind(self, true, {kInitial, kNew}, [weak](bool playing, auto) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto player = self->videoPlayer_.value()) {
            if (playing)
                player->play();
            else
                player->pause();
        }
    });
    redactorMediator_->isSaved.bind(self, true, {kNew}, [weak](std::optional<bool> saved, auto) {
        auto self = weak.lock();
        // An empty isSaved does not compare equal to false, so playback restarts when a save
        // begins but not when one is cancelled.
        if (self && saved == false)
            self->redactorMediator_->isPlaying = true;
    });
    redactorMediator_->needUpdatePlayerItem.bind(
        self, true, {kNew}, [weak](const std::shared_ptr<PlayerItem>& item, auto) {
            auto self = weak.lock();
            if (self && item)
                self->install(item);
        });
}

void PlayersManagerImpl::detach() {
    if (auto old = videoPlayer_.value()) {
        old->pause();
        if (endObserver_)
            old->removeItemDidPlayToEndObserver(endObserver_);
        if (timeObserver_)
            old->removeTimeObserver(timeObserver_);
    }
    endObserver_.reset();
    timeObserver_.reset();
    failureObserver_.reset();
}

void PlayersManagerImpl::install(std::shared_ptr<PlayerItem> item) {
    detach();
    auto player = factory_(std::move(item));
    videoPlayer_ = player;
    if (!player)
        return;
    std::weak_ptr<PlayersManagerImpl> weak = weak_from_this();
    endObserver_ = player->addItemDidPlayToEndObserver([weak] {
        if (auto self = weak.lock())
            self->itemDidPlayToEndTime();
    });
    failureObserver_ = player->addFailureObserver([weak](const MediaError& error) {
        if (auto self = weak.lock())
            self->playerFailed(error.message());
    });
    timeObserver_ =
        player->addPeriodicTimeObserver(kReportInterval, *mainQueue(), [weak](MediaTime time) {
            if (auto self = weak.lock())
                self->reportTime(time.seconds());
        });
}

OutputSpan PlayersManagerImpl::keptOutput() const {
    return segmentManager_->currentSegments()->keptOutput(redactorMediator_->trim.value());
}

double PlayersManagerImpl::relativePosition(double playerSeconds) const {
    auto slices = segmentManager_->currentSegments();
    int count = segmentManager_->segmentCount();
    // The player's time 0 is where the trim starts.
    const double seconds = playerSeconds + keptOutput().start;
    auto i = slices->sliceAtOutputTime(seconds);
    if (!i || count <= 0)
        return 0;
    double length = slices->outputLength(*i);
    double within = length > 0 ? (seconds - slices->outputStart(*i)) / length : 0;
    return (static_cast<double>(*i) + within) / count;
}

void PlayersManagerImpl::reportTime(double seconds) {
    auto asset = redactorMediator_->videoAsset.value();
    // The negated comparison also rejects a NaN duration. With isNeedPlayBack_ off, the last
    // progress stays as it is.
    if (!asset || !(asset->durationSeconds() > 0) || !isNeedPlayBack_)
        return;
    playerProgress_ = relativePosition(seconds);
}

double PlayersManagerImpl::seekTargetSeconds(double progress) const {
    auto slices = segmentManager_->currentSegments();
    int count = segmentManager_->segmentCount();
    double scaled = static_cast<double>(count) * progress;
    // Clamping before the cast keeps a large progress within int range; negative or NaN input
    // becomes 0. With ten 0.1 s slices at speed 1, progress 0.35 scales to 3.5, so n is 3 and the
    // target is 0.4 s.
    int n = scaled > 0 ? static_cast<int>(std::min(scaled, static_cast<double>(count))) : 0;
    if (n >= count)
        n = count - 1;
    if (n <= 0 || slices->empty())
        return 0;
    // The end of slice n, not its start.
    return slices->outputStart(std::min(static_cast<size_t>(n) + 1, slices->count()));
}

double PlayersManagerImpl::editedSeconds() const {
    return redactorMediator_->videoAsset.value() ? keptOutput().length() : 0;
}

double PlayersManagerImpl::playheadSeconds() const {
    auto asset = redactorMediator_->videoAsset.value();
    if (!asset)
        return 0;
    const OutputSpan kept = keptOutput();
    const double source = playerProgress_.value() * asset->durationSeconds();
    const double at = segmentManager_->currentSegments()->outputTimeAtSource(source) - kept.start;
    return std::clamp(at, 0.0, kept.length());
}

void PlayersManagerImpl::seek(double progress) {
    seekTo(progress, false);
}

void PlayersManagerImpl::scrub(double progress) {
    seekTo(progress, true);
}

void PlayersManagerImpl::seekTo(double progress, bool nearbyFirst) {
    // Only the kept part of the video can be shown; its start is the player's start.
    bool atTrimStart = false;
    if (const auto& trim = redactorMediator_->trim.value()) {
        auto asset = redactorMediator_->videoAsset.value();
        const double duration = asset ? asset->durationSeconds() : 0;
        if (duration > 0) {
            const double first = trim->startSeconds / duration;
            progress = std::clamp(progress, first, trim->endSeconds / duration);
            atTrimStart = progress <= first;
        }
    }
    playerProgress_ = progress;
    const OutputSpan kept = keptOutput();
    double target = atTrimStart
                        ? 0.0
                        : std::clamp(seekTargetSeconds(progress) - kept.start, 0.0, kept.length());
    if (auto player = videoPlayer_.value()) {
        auto nanos = static_cast<int64_t>(std::floor(target * 1e9));
        // The tolerance lets the keyframe before the time show first; the exact frame follows.
        const MediaTime before = nearbyFirst ? MediaTime::positiveInfinity() : MediaTime::zero();
        player->seek(MediaTime::make(nanos, 1000000000), before, MediaTime::zero());
    }
}

// Writes the wish to the hub rather than to the player, so the isPlaying binding does the work. A
// failed player counts as stopped even if its rate is not 0.
void PlayersManagerImpl::togglePlay() {
    auto player = videoPlayer_.value();
    bool play;
    if (!player)
        play = false;
    else if (player->rate() == 0)
        play = true;
    else
        play = player->status() == PlayerStatus::failed;
    redactorMediator_->isPlaying = play;
}

void PlayersManagerImpl::playerFailed(const std::string& why) {
    redactorMediator_->isPlaying = false;
    redactorMediator_->playbackFailed = why;
}

void PlayersManagerImpl::itemDidPlayToEndTime() {
    auto player = videoPlayer_.value();
    if (!player)
        return;
    // Looping restarts the player directly and leaves isPlaying untouched; without looping the hub
    // is told that playback stopped.
    if (isVideoLooped_) {
        player->seek(MediaTime::zero());
        player->play();
    } else {
        redactorMediator_->isPlaying = false;
        player->seek(MediaTime::zero());
    }
}

}  // namespace vantro
