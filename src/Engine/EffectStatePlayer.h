#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Color.h"
#include "Engine/EffectState.h"
#include "Engine/Segment.h"

namespace vantro {

class EffectType;

// The effect recorder: like the speed recorder, with the slices' effect references. Main thread.
class EffectStatePlayer {
  public:
    using AddToUndoManager = std::function<void(const EffectState&)>;
    virtual ~EffectStatePlayer() = default;

    virtual void setAddToUndoManager(AddToUndoManager add) = 0;
    virtual const AddToUndoManager& addToUndoManager() const = 0;
    virtual std::optional<double> sliderRelativePosition() const = 0;
    virtual void setSliderRelativePosition(std::optional<double> position) = 0;
    virtual const std::optional<std::vector<std::shared_ptr<EffectType>>>& effects() const = 0;
    virtual const std::optional<std::vector<Color>>& timeLineSegmentColors() const = 0;
    virtual void setTimeLineSegmentColors(std::optional<std::vector<Color>> colors) = 0;
    // Takes the slices' effects, then tries to complete a snapshot.
    virtual void setSegments(const std::vector<Segment>& segments) = 0;
    virtual void tryToCreateState() = 0;
};

}  // namespace vantro
