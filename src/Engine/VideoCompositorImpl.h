#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Engine/VideoCompositor.h"

namespace vantro {

// Forward declarations are enough here, since the members hold these types through shared_ptr,
// which accepts an incomplete type.
class ExportSession;
class RedactorMediator;
class SegmentManager;

class VideoCompositorImpl final : public VideoCompositor,
                                  public std::enable_shared_from_this<VideoCompositorImpl> {
  public:
    static std::shared_ptr<VideoCompositorImpl> make(std::shared_ptr<SegmentManager> segmentManager,
                                                     std::shared_ptr<RedactorMediator> mediator);

    const std::optional<std::string>& musicURL() const override { return musicURL_; }
    void setMusicURL(std::optional<std::string> url) override;
    void useMusicAsset(const std::string& url, std::shared_ptr<Asset> music) override;
    float videoVolume() const override { return videoVolume_; }
    float musicVolume() const override { return musicVolume_; }
    void setVideoVolume(float volume) override { videoVolume_ = volume; }
    void setMusicVolume(float volume) override { musicVolume_ = volume; }
    FrameSmoothing frameSmoothing() const override { return frameSmoothing_; }
    void setFrameSmoothing(FrameSmoothing smoothing) override { frameSmoothing_ = smoothing; }

    const ExportOptions& exportOptions() const override { return exportOptions_; }
    void setExportOptions(const ExportOptions& options) override { exportOptions_ = options; }

    std::shared_ptr<PlayerItem> makePlayerItem(const std::shared_ptr<Asset>& asset) override;
    void updateAudioMix() override;
    void export_(ExportCompletion completion, ExportFailure failure = {}) override;
    std::string stopExport() override;
    void stopExportInBackground(StopCompletion stopped) override;

    const MutableComposition& mixComposition() const override { return mixComposition_; }
    const AudioMix& audioMix() const override { return audioMix_; }
    std::shared_ptr<const VideoComposition> videoComposition() const override {
        return videoComposition_;
    }
    std::shared_ptr<PlayerItem> currentPlayerItem() const override { return currentPlayerItem_; }

    // The per-frame handler over a slice timeline (render thread); composition time 0 is output
    // time `outputOffset` of the slices (where a trim starts).
    static VideoCompositionHandler makeHandler(std::shared_ptr<const SegmentManager> segments,
                                               double outputOffset = 0);

  private:
    VideoCompositorImpl(std::shared_ptr<SegmentManager> segmentManager,
                        std::shared_ptr<RedactorMediator> mediator);
    void insertSourceTracks(const Asset& asset);
    void retime();
    // Cuts the retimed composition to the hub's trim; the output time it now starts at.
    double cutToTrim();
    void layMusic(const std::string& url);
    void scaleRun(double speed, double from, double to);
    void fillAudioMix();
    struct ProgressWatch;
    void scheduleProgressTick(std::shared_ptr<ExportSession> session,
                              std::shared_ptr<ProgressWatch> watch);

    std::optional<std::string> musicURL_;
    // The opened music file, for musicURL_ (empty until opened).
    std::shared_ptr<Asset> musicAsset_;
    float videoVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    FrameSmoothing frameSmoothing_ = kDefaultFrameSmoothing;
    ExportOptions exportOptions_;
    MutableComposition mixComposition_;
    AudioMix audioMix_;
    std::shared_ptr<const VideoComposition> videoComposition_;
    std::shared_ptr<PlayerItem> currentPlayerItem_;
    std::shared_ptr<SegmentManager> segmentManager_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<ExportSession> exportSession_;
    // Set by the running export's completion when its movie was published.
    std::shared_ptr<std::atomic<bool>> exportCompleted_;
    // Stops ending in the background; a finished one is dropped at the next stop.
    struct Stopper {
        std::shared_ptr<std::atomic<bool>> ended;
        std::jthread thread;
    };
    std::vector<Stopper> stoppers_;
};

}  // namespace vantro
