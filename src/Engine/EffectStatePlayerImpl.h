#pragma once

#include "Engine/EffectStatePlayer.h"

namespace vantro {

class EffectStatePlayerImpl final : public EffectStatePlayer {
  public:
    void setAddToUndoManager(AddToUndoManager add) override { addToUndoManager_ = std::move(add); }
    const AddToUndoManager& addToUndoManager() const override { return addToUndoManager_; }
    std::optional<double> sliderRelativePosition() const override {
        return sliderRelativePosition_;
    }
    void setSliderRelativePosition(std::optional<double> position) override {
        sliderRelativePosition_ = position;
    }
    const std::optional<std::vector<std::shared_ptr<EffectType>>>& effects() const override {
        return effects_;
    }
    const std::optional<std::vector<Color>>& timeLineSegmentColors() const override {
        return timeLineSegmentColors_;
    }
    void setTimeLineSegmentColors(std::optional<std::vector<Color>> colors) override {
        timeLineSegmentColors_ = std::move(colors);
    }
    void setSegments(const std::vector<Segment>& segments) override;
    void tryToCreateState() override;

  private:
    AddToUndoManager addToUndoManager_;
    std::optional<double> sliderRelativePosition_;
    std::optional<std::vector<std::shared_ptr<EffectType>>> effects_;
    std::optional<std::vector<Color>> timeLineSegmentColors_;
};

}  // namespace vantro
