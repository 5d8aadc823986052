#pragma once

#include "Core/LatestWorker.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"

namespace vantro {

class Asset;

// Grabs the ten thumbnails of each loaded video on one worker thread (the main thread never waits
// for a decoder) and publishes them on the main queue; a newer video cancels the older grab.
class VideoTimeLineViewModelImpl final
    : public VideoTimeLineViewModel,
      public std::enable_shared_from_this<VideoTimeLineViewModelImpl> {
  public:
    static constexpr int kThumbnailCount = 10;

    static std::shared_ptr<VideoTimeLineViewModelImpl> make(
        std::shared_ptr<RedactorMediator> redactorMediator,
        std::shared_ptr<PlayersManager> playersManager, std::shared_ptr<UndoManager> undoManager);

    Observable<std::vector<QImage>>& timeLineImages() override { return timeLineImages_; }
    std::shared_ptr<PlayersManager> playersManager() const override { return playersManager_; }
    void setPlayersManager(std::shared_ptr<PlayersManager> m) override {
        playersManager_ = std::move(m);
    }
    std::shared_ptr<RedactorMediator> redactorMediator() const override {
        return redactorMediator_;
    }
    void setRedactorMediator(std::shared_ptr<RedactorMediator> m) override {
        redactorMediator_ = std::move(m);
    }
    std::shared_ptr<UndoManager> undoManager() const override { return undoManager_; }
    void setUndoManager(std::shared_ptr<UndoManager> m) override { undoManager_ = std::move(m); }

    // The ten frames at D / 10 × i seconds, grabbed on the calling thread (each side of the
    // longer edge at most MAXIMUMSIDE pixels). Failed grabs give null images.
    static std::vector<QImage> grabThumbnails(const std::shared_ptr<const Asset>& asset,
                                              int maximumSide = kThumbnailPixels);
    static constexpr int kThumbnailPixels = 160;

  private:
    VideoTimeLineViewModelImpl(std::shared_ptr<RedactorMediator> redactorMediator,
                               std::shared_ptr<PlayersManager> playersManager,
                               std::shared_ptr<UndoManager> undoManager);
    void subscribe();
    void videoChanged(const std::shared_ptr<Asset>& asset);

    Observable<std::vector<QImage>> timeLineImages_{{}};
    std::shared_ptr<PlayersManager> playersManager_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<UndoManager> undoManager_;
    unsigned generation_ = 0;
    // Last, so that it ends first: a grab stops after the picture it is decoding.
    LatestWorker worker_{"thumbnails"};
};

}  // namespace vantro
