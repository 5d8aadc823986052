#include "Engine/RedactorScreenViewModelImpl.h"

#include <filesystem>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/PhotoLibrary.h"
#include "Core/RedactorMediator.h"
#include "Engine/EffectState.h"
#include "Engine/MediaManager.h"
#include "Engine/PlayersManager.h"
#include "Engine/SegmentManager.h"
#include "Engine/SpeedState.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "Media/Asset.h"
#include "Media/Player.h"

namespace vantro {

std::shared_ptr<RedactorScreenViewModelImpl> RedactorScreenViewModelImpl::make(
    std::shared_ptr<RedactorScreenViewsFactory> factory,
    std::shared_ptr<RedactorMediator> redactorMediator, std::shared_ptr<UndoManager> undoManager,
    std::shared_ptr<PlayersManager> playersManager,
    std::shared_ptr<VideoCompositor> videoCompositor,
    std::shared_ptr<SegmentManager> segmentManager, std::shared_ptr<MediaManager> mediaManager,
    std::shared_ptr<AppStoreReview> appStoreReview) {
    std::shared_ptr<RedactorScreenViewModelImpl> model(new RedactorScreenViewModelImpl());
    model->factory_ = std::move(factory);
    model->redactorMediator_ = std::move(redactorMediator);
    model->undoManager_ = std::move(undoManager);
    model->playersManager_ = std::move(playersManager);
    model->videoCompositor_ = std::move(videoCompositor);
    model->segmentManager_ = std::move(segmentManager);
    model->mediaManager_ = std::move(mediaManager);
    model->appStoreReview_ = std::move(appStoreReview);
    // Comes last, because the initial videoAsset callback may run during the binding and already
    // uses the engine objects stored above.
    model->subscribe();
    return model;
}

void RedactorScreenViewModelImpl::subscribe() {
    std::weak_ptr<RedactorScreenViewModelImpl> weak = weak_from_this();
    auto self = shared_from_this();
    auto& hub = *redactorMediator_;
    hub.videoAsset.bind(self, true, {kNew, kInitial},
                        [weak](const std::shared_ptr<Asset>& asset, auto) {
                            if (auto self = weak.lock())
                                self->videoChanged(asset);
                        });
    hub.startSpeedApplying.bind(self, true, {kNew}, [weak](std::optional<double> v, auto) {
        auto self = weak.lock();
        if (self && v)
            self->speedPressed(*v);
    });
    hub.endSpeedApplying.bind(self, true, {kNew}, [weak](std::optional<double> v, auto) {
        auto self = weak.lock();
        if (self && v)
            self->speedReleased(*v);
    });
    hub.needUndoSpeedToState.bind(self, true, {kNew},
                                  [weak](const std::shared_ptr<const SpeedState>& s, auto) {
                                      auto self = weak.lock();
                                      if (self && s)
                                          self->restoreSpeeds(*s);
                                  });
    hub.needUndoEffectToState.bind(self, true, {kNew},
                                   [weak](const std::shared_ptr<const EffectState>& s, auto) {
                                       auto self = weak.lock();
                                       if (self && s)
                                           self->restoreEffects(*s);
                                   });
    hub.trimApplying.bind(self, true, {kNew}, [weak](const std::optional<TrimRange>& trim, auto) {
        auto self = weak.lock();
        if (self && trim)
            self->trimReleased(*trim);
    });
    hub.isSaved.bind(self, true, {kNew}, [weak](std::optional<bool> saved, auto) {
        if (auto self = weak.lock())
            self->savingChanged(saved);
    });
    hub.effectApplying.bind(self, true, {kNew},
                            [weak](const std::shared_ptr<EffectType>& effect, auto) {
                                auto self = weak.lock();
                                if (!self)
                                    return;
                                if (effect)
                                    self->effectPressed(effect);
                                else
                                    self->effectReleased();
                            });
}

double RedactorScreenViewModelImpl::progress() const {
    return playersManager_->playerProgress().value();
}

// The item is built from the current slices and music, so callers change those first.
// PlayersManagerImpl puts the item on a new player, which is why callers seek afterwards. On false
// nothing was published and callers skip their preview steps.
bool RedactorScreenViewModelImpl::publishNewItem() {
    auto asset = redactorMediator_->videoAsset.value();
    if (!asset)
        return false;
    redactorMediator_->needUpdatePlayerItem = videoCompositor_->makePlayerItem(asset);
    return true;
}

void RedactorScreenViewModelImpl::videoChanged(const std::shared_ptr<Asset>& asset) {
    auto& hub = *redactorMediator_;
    if (asset) {
        if (publishNewItem())
            playersManager_->playerProgress() = 0.0;
        return;
    }
    // Without a video the hub goes back to its idle state. Clearing isSaved also reaches
    // savingChanged, which disowns a save still running.
    hub.isPlaying = false;
    hub.isSaved = std::nullopt;
    hub.currentTabItem = ToolType::speed;
}

void RedactorScreenViewModelImpl::speedPressed(double speed) {
    auto& hub = *redactorMediator_;
    // Position reports must be on for the playhead to follow the stroke, and looping off so that
    // the stroke stops at the end of the video instead of wrapping to the start.
    playersManager_->setIsNeedPlayBack(true);
    playersManager_->setIsVideoLooped(false);
    hub.isPlaying = false;
    hub.startColorTimeLine = progress();
    segmentManager_->startApplyingSpeed(progress(), speed);
    if (!publishNewItem())
        return;
    playersManager_->seek(progress());
    hub.isPlaying = true;
}

// Order matters here. Reports are switched off before the commit, so that a late one cannot move
// the playhead between the commit, the undo snapshot and the seek, which all read progress(). The
// recorder gets its slices after the commit, so the snapshot includes the new stroke. Both tools'
// recorders need the same three setters and calls, hence the template.
template <class Recorder, class Commit>
void RedactorScreenViewModelImpl::releaseStroke(ToolType tool, Recorder& recorder, Commit commit) {
    auto& hub = *redactorMediator_;
    hub.isPlaying = false;
    playersManager_->setIsNeedPlayBack(false);
    commit();
    recorder.setSegments(segmentManager_->currentSegments()->slices());
    recorder.setSliderRelativePosition(progress());
    recorder.tryToCreateState();
    if (!publishNewItem())
        return;
    playersManager_->seek(progress());
    playersManager_->setIsVideoLooped(true);
    // The speed press stays in the hub until its stroke is laid; an effect's press ended when
    // effectApplying became nil.
    if (tool == ToolType::speed)
        hub.startSpeedApplying = std::nullopt;
    hub.isNeedToSaveColors = tool;
}

void RedactorScreenViewModelImpl::speedReleased(double speed) {
    releaseStroke(ToolType::speed, *undoManager_->speedStatePlayer(),
                  [&] { segmentManager_->endApplyingSpeed(speed, progress()); });
}

void RedactorScreenViewModelImpl::trimReleased(const TrimRange& requested) {
    auto& hub = *redactorMediator_;
    hub.trimApplying = std::nullopt;
    auto asset = hub.videoAsset.value();
    if (!asset)
        return;
    const double duration = asset->durationSeconds();
    if (auto problem = requested.problem(duration)) {
        consoleLog("Trim refused: " + *problem);
        return;
    }
    const std::optional<TrimRange> trim = requested.unlessWhole(duration);
    if (trim == hub.trim.value())
        return;
    hub.isPlaying = false;
    hub.trim = trim;
    // Recorded like a speed stroke: the slices as they are, the playhead, and the speed
    // history's colours (a trim paints no cells; the strip may be showing another tab's).
    auto& recorder = *undoManager_->speedStatePlayer();
    recorder.setSegments(segmentManager_->currentSegments()->slices());
    recorder.setSliderRelativePosition(trim ? trim->startSeconds / duration : 0.0);
    const auto& history = undoManager_->speedStates();
    const bool colorsKnown = !history.empty();
    if (colorsKnown)
        recorder.setTimeLineSegmentColors(history.back()->timeLineSegmentColors);
    recorder.tryToCreateState();
    if (!publishNewItem())
        return;
    playersManager_->setIsNeedPlayBack(true);
    playersManager_->seek(trim ? trim->startSeconds / duration : 0.0);
    if (!colorsKnown)
        hub.isNeedToSaveColors = ToolType::speed;
}

void RedactorScreenViewModelImpl::effectPressed(const std::shared_ptr<EffectType>& effect) {
    auto& hub = *redactorMediator_;
    segmentManager_->setIsFilteringNow(true);
    hub.startColorTimeLine = progress();
    segmentManager_->startApplyingEffect(effect, progress());
    playersManager_->setIsNeedPlayBack(true);
    playersManager_->setIsVideoLooped(false);
    if (!publishNewItem())
        return;
    playersManager_->seek(progress());
    hub.isPlaying = true;
}

void RedactorScreenViewModelImpl::effectReleased() {
    releaseStroke(ToolType::effect, *undoManager_->effectStatePlayer(), [&] {
        segmentManager_->setIsFilteringNow(false);
        // By now effectApplying is null in the hub, so the effect being laid is read back from the
        // segment manager.
        segmentManager_->endApplyingEffect(segmentManager_->applyingEffect(), progress());
    });
}

// The slider position is written before publishing because the seek reads it through progress().
// Without a video the slices and the slider are still restored, but there is nothing to seek.
template <class Restore>
void RedactorScreenViewModelImpl::restoreSnapshot(double sliderRelativePosition, Restore restore) {
    redactorMediator_->isPlaying = false;
    restore();
    playersManager_->setIsNeedPlayBack(true);
    playersManager_->playerProgress() = sliderRelativePosition;
    if (publishNewItem())
        playersManager_->seek(progress());
}

void RedactorScreenViewModelImpl::restoreSpeeds(const SpeedState& state) {
    restoreSnapshot(state.sliderRelativePosition, [&] {
        segmentManager_->restoreSpeeds(state.speeds);
        if (redactorMediator_->trim.value() != state.trim)
            redactorMediator_->trim = state.trim;
    });
}

void RedactorScreenViewModelImpl::restoreEffects(const EffectState& state) {
    restoreSnapshot(state.sliderRelativePosition,
                    [&] { segmentManager_->restoreEffects(state.effects); });
}

void RedactorScreenViewModelImpl::savingChanged(std::optional<bool> saved) {
    if (!saved) {
        stopRunningExport();
        ++currentSave_;  // whatever a running save reports now belongs to no one
        redactorMediator_->savingProgress = 0.0;
        redactorMediator_->savingSecondsLeft = std::nullopt;
    } else if (!*saved) {
        startSaving();
    } else {
        std::weak_ptr<AppStoreReview> review = appStoreReview_;
        mainQueue().async([review] {
            if (auto r = review.lock())
                r->requestReview();
        });
    }
}

void RedactorScreenViewModelImpl::stopRunningExport() {
    if (!exporting_)
        return;
    exporting_ = false;
    // A cancel: the export stops and what it wrote goes; the slices are left as they are. Its
    // threads end off the main thread, which goes on at once.
    videoCompositor_->stopExportInBackground([](const std::string& written) {
        std::error_code ec;
        if (!written.empty() && std::filesystem::remove(written, ec))
            consoleLog("Removed the cancelled export " + written);
    });
}

void RedactorScreenViewModelImpl::startSaving() {
    uint64_t save = ++currentSave_;
    exporting_ = true;
    std::weak_ptr<RedactorScreenViewModelImpl> weak = weak_from_this();
    auto fail = [weak, save](std::string message) {
        mainQueue().async([weak, save, message] {
            if (auto self = weak.lock())
                self->saveFailed(save, message);
        });
    };
    auto failExport = [fail](const std::string& reason) {
        fail(reason.empty() ? std::string("The movie could not be written.") : reason);
    };
    videoCompositor_->export_(
        [weak, save, fail](const std::string& url) {
            mainQueue().async([weak, save, fail, url] {
                auto self = weak.lock();
                if (!self || save != self->currentSave_)
                    return;
                self->exporting_ = false;
                self->mediaManager_->saveVideo(
                    url,
                    [weak, save](bool success, const std::string& error) {
                        mainQueue().async([weak, save, success, error] {
                            if (auto self = weak.lock())
                                self->saveFinished(save, success, error);
                        });
                    },
                    [fail] {
                        fail(
                            "Vantro may not add videos to your library. Allow it in Settings, "
                            "then save again.");
                    });
            });
        },
        failExport);
}

void RedactorScreenViewModelImpl::saveFinished(uint64_t save, bool success,
                                               const std::string& error) {
    if (save != currentSave_ || redactorMediator_->isSaved.value() != false)
        return;
    if (!success) {
        // The library's own reason ("… cannot be made: Not a directory") is what the user can act
        // on.
        std::string message = "The video could not be added to your library";
        message += error.empty() ? "." : ": " + error;
        if (message.back() != '.')
            message += '.';
        saveFailed(save, message);
        return;
    }
    redactorMediator_->isSaved = true;
    consoleLog(std::string("Video saved: ") + "true");
}

void RedactorScreenViewModelImpl::saveFailed(uint64_t save, const std::string& message) {
    if (save != currentSave_ || redactorMediator_->isSaved.value() != false)
        return;
    exporting_ = false;
    consoleLog("Save failed: " + message);
    // Back to editing with the reason shown; none (not false) so no export starts again.
    redactorMediator_->saveFailed = message;
    redactorMediator_->isSaved = std::nullopt;
}

void RedactorScreenViewModelImpl::setMusic(std::optional<std::string> url) {
    // Read before the url is moved away.
    bool hasMusic = url.has_value();
    videoCompositor_->setMusicURL(std::move(url));
    if (!publishNewItem())
        return;
    // Removing the music leaves the preview paused, while new music plays from the start. Without
    // a video this point is not reached, though the compositor has already been given the url.
    redactorMediator_->isPlaying = hasMusic;
    if (!hasMusic)
        return;
    playersManager_->setIsNeedPlayBack(true);
    // Fetched after publishing, so that this is the player made for the new item.
    if (auto player = playersManager_->videoPlayer().value()) {
        player->seek(MediaTime::zero());
        player->play();
    }
}

void RedactorScreenViewModelImpl::chooseMusic(std::optional<std::string> url) {
    if (!url) {
        musicReader_.cancel();
        setMusic(std::nullopt);
        return;
    }
    videoCompositor_->setMusicURL(url);
    std::weak_ptr<RedactorScreenViewModelImpl> weak = weak_from_this();
    musicReader_.replace([weak, url = *url](const std::atomic<bool>& cancelled) {
        auto music = Asset::assetWithURL(url);
        if (cancelled)
            return;
        mainQueue().async([weak, url, music = std::move(music)] {
            auto self = weak.lock();
            if (!self || self->videoCompositor_->musicURL() != url)
                return;  // chosen otherwise meanwhile
            self->videoCompositor_->useMusicAsset(url, music);
            self->setMusic(url);
        });
    });
}

}  // namespace vantro
