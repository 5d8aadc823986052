#pragma once

#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "Core/Lifetime.h"

namespace vantro {

class SpeedControlsViewModel;

// The round button in the middle of the dial. Held for 0.15 s it starts applying the dial's speed
// (big image); letting go, wherever the pointer is then, finishes it (small image). A press that
// moves more than 10 points before it is recognised, or is let go sooner, does nothing.
class ApplySpeedButton final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
  public:
    enum class State { possible, began, ended };

    ApplySpeedButton(std::shared_ptr<SpeedControlsViewModel> viewModel, double side,
                     QWidget* parent = nullptr);

    static constexpr int minimumPressDurationMs = 150;
    static constexpr double allowableMovement = 10;

    // The hold as the keyboard drives it (the Space bar): the same recogniser as the mouse's.
    void pressBegan();
    void pressEnded();
    // Ends a hold whatever the pointer or key does next (a pending one comes to nothing).
    void endHold();

    bool isApplying() const { return applying_; }
    bool isPressPending() const { return holdTimer_.isActive(); }
    bool showsBigImage() const { return showsBig_; }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void pressOnButton(State state);
    void cancelPending();

    std::shared_ptr<SpeedControlsViewModel> viewModel_;
    QPixmap smallButtonImage_;
    QPixmap bigButtonImage_;
    bool showsBig_ = false;
    bool applying_ = false;
    double opacity_ = 1.0;
    QTimer holdTimer_;
    QPointF pressPoint_;
    bool mouseDown_ = false;
    bool enterDown_ = false;
    Lifetime lifetime_;
};

}  // namespace vantro
