#pragma once

#include <QWidget>

#include <memory>

#include "Flows/Common/Constraint.h"

class QGraphicsOpacityEffect;

namespace Ui {
class HelpView;
}

namespace vantro {

// The one-time help overlay: black at 60 % over the whole screen with a round hole through which
// the speed dial's apply button shows, and a picture pointing at it. A tap anywhere removes it.
class HelpView final : public QWidget {
    Q_OBJECT

  public:
    explicit HelpView(QWidget* parent = nullptr);
    ~HelpView() override;

    double holeDiameter() const { return holeDiameter_; }
    double holeBottom() const { return holeBottom_; }
    const ConstraintRef& imageBottom() const { return imageBottom_; }
    // The hole in the overlay's coordinates.
    QRectF holeRect() const;
    QWidget* imageView() const;

    // Fades in (0.25 s) after DELAYMS; taps count once it has finished.
    void appear(int delayMs = 900);
    bool acceptsTaps() const { return acceptsTaps_; }
    void tapOnSelf();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  public slots:
    // Assistive technology's press: as a tap.
    void accessiblePress();

  private:
    void updateMask();

    std::unique_ptr<Ui::HelpView> ui_;
    QWidget* content_;
    ConstraintRef imageBottom_;  // distance of the picture's bottom from the overlay's bottom
    double holeDiameter_ = 109;
    double holeBottom_ = 64;
    QGraphicsOpacityEffect* opacity_;
    bool acceptsTaps_ = false;
};

}  // namespace vantro
