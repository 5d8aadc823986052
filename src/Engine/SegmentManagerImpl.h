#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "Engine/SegmentManager.h"

namespace vantro {

class Asset;
class RedactorMediator;
class UndoManager;

// The slice timeline. Each list is published as an immutable snapshot behind an atomic pointer;
// strokes copy the list once, change the copy and publish it.
class SegmentManagerImpl final : public SegmentManager,
                                 public std::enable_shared_from_this<SegmentManagerImpl> {
  public:
    // Subscribes to videoAsset with [initial, new], so the reset runs once at once.
    static std::shared_ptr<SegmentManagerImpl> make(std::shared_ptr<RedactorMediator> mediator,
                                                    std::shared_ptr<UndoManager> undoManager);

    bool isFilteringNow() const override { return isFilteringNow_.load(); }
    void setIsFilteringNow(bool filtering) override { isFilteringNow_.store(filtering); }
    std::shared_ptr<const SegmentList> segments() const override { return segments_.load(); }
    std::shared_ptr<const SegmentList> currentSegments() const override {
        return currentSegments_.load();
    }
    double segmentDuration() const override { return segmentDuration_.load(); }
    int segmentCount() const override { return segmentCount_.load(); }
    Size assetFrameSize() const override { return assetFrameSize_; }
    std::shared_ptr<EffectType> applyingEffect() const override { return applyingEffect_.load(); }
    std::optional<int> startApplyingIndex() const { return startApplyingIndex_; }

    void startApplyingSpeed(double position, double speed) override;
    void endApplyingSpeed(double speed, double position) override;
    void startApplyingEffect(std::shared_ptr<EffectType> effect, double position) override;
    void endApplyingEffect(std::shared_ptr<EffectType> effect, double position) override;
    void restoreSpeeds(const std::vector<double>& speeds) override;
    void restoreEffects(const std::vector<std::shared_ptr<EffectType>>& effects) override;

    // ⌊N × p⌋ limited to 0...N − 1 (a position of 1 addresses the last slice).
    static int sliceIndex(int count, double position);

  private:
    SegmentManagerImpl(std::shared_ptr<RedactorMediator> mediator,
                       std::shared_ptr<UndoManager> undoManager);
    void subscribe();
    void rebuild(const std::shared_ptr<Asset>& asset);
    void primeUndoRecorders();
    void publish(std::vector<Segment> slices);
    // The preview: the committed slices with `change` applied from the press slice to the end.
    template <class Change>
    void startStroke(double position, Change change);
    // The commit: `change` applied to the committed slices over the played range.
    template <class Change>
    void endStroke(double position, Change change);

    std::atomic<bool> isFilteringNow_{false};
    std::atomic<std::shared_ptr<const SegmentList>> currentSegments_;
    std::atomic<double> segmentDuration_{0};
    std::atomic<std::shared_ptr<EffectType>> applyingEffect_;
    Size assetFrameSize_;
    std::atomic<std::shared_ptr<const SegmentList>> segments_;
    std::atomic<int> segmentCount_{1};
    std::optional<int> startApplyingIndex_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<UndoManager> undoManager_;
};

}  // namespace vantro
