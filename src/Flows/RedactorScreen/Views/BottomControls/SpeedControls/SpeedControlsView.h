#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>

#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"

namespace vantro {

class SpeedControlsViewModel;
class SpeedFaceContainer;
class SpeedLayersContainer;

// The speed panel: the speedometer face with the dial over it.
class SpeedControlsView final : public QWidget {
    Q_OBJECT
  public:
    // Where the face's lowest labels ("0.3x", "slower", "3x", "faster") end, as a share of its
    // height (none of them reaches below its baseline).
    static constexpr double kLowestLabelEnd = 252.5 / 375;

    // The words the face shows ("slower", "faster"), by their place in its artwork.
    static ControlImages::Texts faceTexts();

    explicit SpeedControlsView(std::shared_ptr<SpeedControlsViewModel> viewModel,
                               QWidget* parent = nullptr);

    const std::shared_ptr<SpeedControlsViewModel>& viewModel() const { return viewModel_; }
    SpeedFaceContainer* speedFaceContainer() const { return speedFaceContainer_; }
    SpeedLayersContainer* layersContainer() const { return layersContainer_; }
    double speedFaceSize() const { return speedFaceSize_; }
    double speedControlSize() const { return speedControlSize_; }
    QLabel* faceImageView() const { return faceImageView_; }

  private:
    // Members are initialised in this order: the model must come before layersContainer_, which is
    // built from it after the constructor's parameter has been moved away.
    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    double speedFaceSize_;
    double speedControlSize_;
    SpeedFaceContainer* speedFaceContainer_;
    QLabel* faceImageView_;
    SpeedLayersContainer* layersContainer_;
};

}  // namespace vantro
