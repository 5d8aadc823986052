#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Core/LatestWorker.h"
#include "Core/ToolType.h"
#include "Core/TrimRange.h"
#include "Engine/RedactorScreenViewModel.h"

namespace vantro {

class AppStoreReview;
class Asset;
class EffectType;
class MediaManager;
class PlayersManager;
class SegmentManager;
struct SpeedState;
struct EffectState;

class RedactorScreenViewModelImpl final
    : public RedactorScreenViewModel,
      public std::enable_shared_from_this<RedactorScreenViewModelImpl> {
  public:
    // Stores the references, then subscribes to the hub (videoAsset with [new, initial], so the
    // reset runs once at once).
    static std::shared_ptr<RedactorScreenViewModelImpl> make(
        std::shared_ptr<RedactorScreenViewsFactory> factory,
        std::shared_ptr<RedactorMediator> redactorMediator,
        std::shared_ptr<UndoManager> undoManager, std::shared_ptr<PlayersManager> playersManager,
        std::shared_ptr<VideoCompositor> videoCompositor,
        std::shared_ptr<SegmentManager> segmentManager, std::shared_ptr<MediaManager> mediaManager,
        std::shared_ptr<AppStoreReview> appStoreReview = nullptr);

    const std::shared_ptr<RedactorScreenViewsFactory>& factory() const override { return factory_; }
    const std::shared_ptr<RedactorMediator>& redactorMediator() const override {
        return redactorMediator_;
    }
    const std::shared_ptr<UndoManager>& undoManager() const override { return undoManager_; }
    const std::shared_ptr<VideoCompositor>& videoCompositor() const override {
        return videoCompositor_;
    }
    void setMusic(std::optional<std::string> url) override;
    void chooseMusic(std::optional<std::string> url) override;

  private:
    RedactorScreenViewModelImpl() = default;
    void subscribe();
    double progress() const;
    // Builds an item from the hub's video and publishes it; false without a video.
    bool publishNewItem();

    void videoChanged(const std::shared_ptr<Asset>& asset);
    void speedPressed(double speed);
    void speedReleased(double speed);
    void effectPressed(const std::shared_ptr<EffectType>& effect);
    void effectReleased();
    // A trim asked for: checked against the video, made the trim, recorded as a speed step.
    void trimReleased(const TrimRange& trim);
    // The release of either tool's stroke: `commit` lays the stroke into the slices, the tool's
    // recorder takes its part of the undo snapshot and the preview goes on from the playhead.
    template <class Recorder, class Commit>
    void releaseStroke(ToolType tool, Recorder& recorder, Commit commit);
    void restoreSpeeds(const SpeedState& state);
    void restoreEffects(const EffectState& state);
    // The return to an undo snapshot of either tool: `restore` puts the slices back, then the
    // preview stands still at the snapshot's position.
    template <class Restore>
    void restoreSnapshot(double sliderRelativePosition, Restore restore);
    void savingChanged(std::optional<bool> saved);
    void startSaving();
    // Ends an export still running (the save was cancelled) and removes what it wrote.
    void stopRunningExport();
    void saveFinished(uint64_t save, bool success, const std::string& error);
    void saveFailed(uint64_t save, const std::string& message);

    std::shared_ptr<RedactorScreenViewsFactory> factory_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<UndoManager> undoManager_;
    std::shared_ptr<PlayersManager> playersManager_;
    std::shared_ptr<VideoCompositor> videoCompositor_;
    std::shared_ptr<SegmentManager> segmentManager_;
    std::shared_ptr<MediaManager> mediaManager_;
    std::shared_ptr<AppStoreReview> appStoreReview_;
    // Counts saves, so the late answer of an abandoned save changes nothing.
    uint64_t currentSave_ = 0;
    // From the start of a save's export until its movie is handed to the library.
    bool exporting_ = false;
    // Opens chosen music files.
    LatestWorker musicReader_{"music reader"};
};

}  // namespace vantro
