#pragma once

#include <QLabel>

#include <memory>

#include "Core/Lifetime.h"

class QTimer;

namespace vantro {

class CircularSlider;
class SpeedControlsViewModel;

// A small figure under the apply button ("0.45×"): the speed the dial stands at while it is
// dragged, and the speed being applied while the button is held; it goes a moment after.
class SpeedReadout final : public QLabel {
    Q_OBJECT
  public:
    static constexpr int kLingerMs = 1200;

    SpeedReadout(std::shared_ptr<SpeedControlsViewModel> viewModel, CircularSlider* slider,
                 QWidget* parent = nullptr);

    static QString format(double factor);

  private:
    void showFactor(double factor, bool linger);

    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    QTimer* linger_;
    Lifetime lifetime_;
};

}  // namespace vantro
