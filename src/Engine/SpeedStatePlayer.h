#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Core/Color.h"
#include "Engine/Segment.h"
#include "Engine/SpeedState.h"

namespace vantro {

// The speed recorder: collects the three parts of a snapshot, which arrive from the engine, the
// view model and the timeline at different times, and hands the snapshot on once all are there.
// Writers of the position and the colours call tryToCreateState() after each write. Main thread.
class SpeedStatePlayer {
  public:
    using AddToUndoManager = std::function<void(const SpeedState&)>;
    virtual ~SpeedStatePlayer() = default;

    virtual void setAddToUndoManager(AddToUndoManager add) = 0;
    virtual const AddToUndoManager& addToUndoManager() const = 0;
    virtual std::optional<double> sliderRelativePosition() const = 0;
    virtual void setSliderRelativePosition(std::optional<double> position) = 0;
    virtual const std::optional<std::vector<double>>& speeds() const = 0;
    virtual const std::optional<std::vector<Color>>& timeLineSegmentColors() const = 0;
    virtual void setTimeLineSegmentColors(std::optional<std::vector<Color>> colors) = 0;
    // Takes the slices' speeds, then tries to complete a snapshot.
    virtual void setSegments(const std::vector<Segment>& segments) = 0;
    virtual void tryToCreateState() = 0;
};

}  // namespace vantro
