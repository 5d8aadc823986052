#pragma once

#include <memory>
#include <vector>

#include "Engine/Segment.h"
#include "Engine/SegmentList.h"
#include "Imaging/Geometry.h"

namespace vantro {

class EffectType;

// The slice timeline: the loaded video cut into 0.1 s slices of source time, each with a speed
// and an effect. `segments` is the committed edit; `currentSegments` also shows a stroke in
// progress, laid from the press position to the end of the video. Strokes, restores and the
// filtering flag are main-thread calls; the readers may be called from any thread (the render
// thread reads the lists while the main thread replaces them) and return immutable snapshots.
class SegmentManager {
  public:
    virtual ~SegmentManager() = default;

    virtual bool isFilteringNow() const = 0;
    virtual void setIsFilteringNow(bool filtering) = 0;

    virtual std::shared_ptr<const SegmentList> segments() const = 0;
    virtual std::shared_ptr<const SegmentList> currentSegments() const = 0;
    virtual double segmentDuration() const = 0;
    // N; 1 while no video is loaded.
    virtual int segmentCount() const = 0;
    virtual Size assetFrameSize() const = 0;
    virtual std::shared_ptr<EffectType> applyingEffect() const = 0;

    // Positions are fractions 0...1 of the source video.
    virtual void startApplyingSpeed(double position, double speed) = 0;
    virtual void endApplyingSpeed(double speed, double position) = 0;
    virtual void startApplyingEffect(std::shared_ptr<EffectType> effect, double position) = 0;
    virtual void endApplyingEffect(std::shared_ptr<EffectType> effect, double position) = 0;
    virtual void restoreSpeeds(const std::vector<double>& speeds) = 0;
    virtual void restoreEffects(const std::vector<std::shared_ptr<EffectType>>& effects) = 0;
};

}  // namespace vantro
