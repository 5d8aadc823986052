#pragma once

#include <QWidget>
#include <memory>

#include "Core/Lifetime.h"

namespace vantro {

class SpeedControlsViewModel;

// The small white dot on the tip of the coloured band.
class WhiteCircleLayer final : public QWidget {
    Q_OBJECT
  public:
    WhiteCircleLayer(std::shared_ptr<SpeedControlsViewModel> viewModel, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    Lifetime lifetime_;
};

}  // namespace vantro
