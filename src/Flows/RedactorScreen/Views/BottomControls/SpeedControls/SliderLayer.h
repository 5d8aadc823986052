#pragma once

#include <QWidget>
#include <memory>

#include "Core/Lifetime.h"

namespace vantro {

class CircularSlider;
class SpeedControlsViewModel;

// The dial's touch surface: an invisible circular slider whose reports go to the model as the
// thumb's angle from the top of the dial and the value.
class SliderLayer final : public QWidget {
    Q_OBJECT
  public:
    SliderLayer(std::shared_ptr<SpeedControlsViewModel> viewModel, QWidget* parent = nullptr);

    CircularSlider* slider() const { return slider_; }
    double startAngle() const { return startAngle_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void listener();
    void describeValue();

    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    CircularSlider* slider_;
    double startAngle_ = 0;
    Lifetime lifetime_;
};

}  // namespace vantro
