#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <memory>
#include <numbers>

#include "Core/Lifetime.h"

namespace vantro {

class SpeedControlsViewModel;

// The coloured band from the top of the dial to the thumb: a left-to-right gradient shown only
// inside a 24-point band with rounded ends. Dims while a speed is being applied and without a
// video.
class ArcLayer final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double gradientOpacity READ gradientOpacity WRITE setGradientOpacity)
  public:
    ArcLayer(std::shared_ptr<SpeedControlsViewModel> viewModel, QWidget* parent = nullptr);

    static constexpr double startAngle = 3 * std::numbers::pi / 2;
    static constexpr double arcWidth = 24;

    double endAngle() const { return endAngle_; }
    QPointF endMiddleCenter() const { return endMiddleCenter_; }
    double gradientOpacity() const { return gradientOpacity_; }
    void setGradientOpacity(double opacity);
    double viewOpacity() const { return viewOpacity_; }

    // The band's outline for a square of side H ending at angle E; TIP gets the tip's centre.
    static QPainterPath mask(double h, double e, QPointF* tip);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void animateGradientOpacity(double to);

    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    double endAngle_ = startAngle;
    QPointF endMiddleCenter_{0, 0};
    double gradientOpacity_ = 1.0;
    double viewOpacity_ = 1.0;
    QPointer<QPropertyAnimation> animation_;
    Lifetime lifetime_;
};

}  // namespace vantro
