#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ArcLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/GrayArcLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SliderLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedReadout.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/WhiteCircleLayer.h"

namespace vantro {

SpeedLayersContainer::SpeedLayersContainer(std::shared_ptr<SpeedControlsViewModel> viewModel,
                                           QWidget* parent)
    : QWidget(parent),
      viewModel_(std::move(viewModel)),
      applySpeedButton_(screenValue<double>({{568, 77}}, 97)),
      grayArcLayer_(new GrayArcLayer),
      arcLayer_(new ArcLayer(viewModel_)),
      sliderLayer_(new SliderLayer(viewModel_)),
      whiteCircleLayer_(new WhiteCircleLayer(viewModel_)),
      applyButton_(new ApplySpeedButton(viewModel_, applySpeedButton_)) {
    auto* layout = new AnchorLayout(this);
    layout->addWidget(grayArcLayer_, Anchors::pinAll());
    layout->addWidget(arcLayer_, Anchors::pinAll());
    layout->addWidget(sliderLayer_, Anchors::pinAll());
    layout->addWidget(whiteCircleLayer_, Anchors::pinAll());
    layout->addWidget(applyButton_, Anchors()
                                        .withCenterX()
                                        .withCenterY()
                                        .withWidth(applySpeedButton_)
                                        .withHeight(applySpeedButton_));
    readout_ = new SpeedReadout(viewModel_, sliderLayer_->slider());
    layout->addWidget(readout_, Anchors()
                                    .withCenterX()
                                    .withCenterY(applySpeedButton_ / 2 + 16)
                                    .withWidth(90)
                                    .withHeight(22));
}

}  // namespace vantro
