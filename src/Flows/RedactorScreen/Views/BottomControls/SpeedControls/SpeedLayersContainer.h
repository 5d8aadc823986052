#pragma once

#include <QWidget>
#include <memory>

namespace vantro {

class ApplySpeedButton;
class ArcLayer;
class GrayArcLayer;
class SliderLayer;
class SpeedControlsViewModel;
class SpeedReadout;
class WhiteCircleLayer;

// The dial proper, bottom to top: grey band, coloured band, slider, white dot, apply button.
class SpeedLayersContainer final : public QWidget {
    Q_OBJECT
  public:
    SpeedLayersContainer(std::shared_ptr<SpeedControlsViewModel> viewModel,
                         QWidget* parent = nullptr);

    // Side of the apply button: 77 on 568-point screens, else 97.
    double applySpeedButton() const { return applySpeedButton_; }
    GrayArcLayer* grayArcLayer() const { return grayArcLayer_; }
    ArcLayer* arcLayer() const { return arcLayer_; }
    SliderLayer* sliderLayer() const { return sliderLayer_; }
    SpeedReadout* readout() const { return readout_; }
    WhiteCircleLayer* whiteCircleLayer() const { return whiteCircleLayer_; }
    ApplySpeedButton* applyButton() const { return applyButton_; }

  private:
    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    double applySpeedButton_;
    GrayArcLayer* grayArcLayer_;
    ArcLayer* arcLayer_;
    SliderLayer* sliderLayer_;
    WhiteCircleLayer* whiteCircleLayer_;
    ApplySpeedButton* applyButton_;
    SpeedReadout* readout_ = nullptr;
};

}  // namespace vantro
