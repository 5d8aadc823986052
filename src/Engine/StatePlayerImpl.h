#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "Core/Color.h"
#include "Engine/Segment.h"

namespace vantro {

// The one recorder both tools use: keeps the three parts of a snapshot (the position, `field` of
// every slice, the timeline's colours) until all have arrived, then hands a `State` on and
// forgets them. `Interface` is the tool's recorder interface; the tool's class adds the accessor
// that names its values.
template <class Interface, class State, class Value, Value Segment::*field>
class StatePlayerImpl : public Interface {
  public:
    using typename Interface::AddToUndoManager;

    void setAddToUndoManager(AddToUndoManager add) override { addToUndoManager_ = std::move(add); }
    const AddToUndoManager& addToUndoManager() const override { return addToUndoManager_; }
    std::optional<double> sliderRelativePosition() const override {
        return sliderRelativePosition_;
    }
    void setSliderRelativePosition(std::optional<double> position) override {
        sliderRelativePosition_ = position;
    }
    const std::optional<std::vector<Color>>& timeLineSegmentColors() const override {
        return timeLineSegmentColors_;
    }
    void setTimeLineSegmentColors(std::optional<std::vector<Color>> colors) override {
        timeLineSegmentColors_ = std::move(colors);
    }

    void setSegments(const std::vector<Segment>& segments) override {
        std::vector<Value> values;
        values.reserve(segments.size());
        for (const auto& s : segments)
            values.push_back(s.*field);
        values_ = std::move(values);
        tryToCreateState();
    }

    void tryToCreateState() override {
        if (!sliderRelativePosition_ || !values_ || !timeLineSegmentColors_)
            return;
        if (addToUndoManager_)
            addToUndoManager_(State{*sliderRelativePosition_, *values_, *timeLineSegmentColors_});
        // Each part serves exactly one snapshot, also when nobody takes it.
        sliderRelativePosition_.reset();
        values_.reset();
        timeLineSegmentColors_.reset();
    }

  protected:
    const std::optional<std::vector<Value>>& values() const { return values_; }

  private:
    AddToUndoManager addToUndoManager_;
    std::optional<double> sliderRelativePosition_;
    std::optional<std::vector<Value>> values_;
    std::optional<std::vector<Color>> timeLineSegmentColors_;
};

}  // namespace vantro
