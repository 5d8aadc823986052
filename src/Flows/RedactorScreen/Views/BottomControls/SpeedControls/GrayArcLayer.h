#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace vantro {

// The dial's grey band: 220° over the top, from just below 9 o'clock to just below 3 o'clock,
// with rounded ends.
class GrayArcLayer final : public QWidget {
    Q_OBJECT
  public:
    explicit GrayArcLayer(QWidget* parent = nullptr);

    static constexpr double startAngle = 2.79;
    static constexpr double endAngle = 6.63;
    static constexpr double arcWidth = 23.6;

    // The band's outline for a square of side H.
    static QPainterPath outline(double h);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPainterPath outline_;
    QPixmap drawn_;
};

}  // namespace vantro
