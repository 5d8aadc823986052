#pragma once

#include <QWidget>

namespace vantro {

// An invisible circular slider: a track of 220° over the top of a circle (from −20° to 200°,
// counted clockwise from 9 o'clock) whose value runs 0 … 1 along it. A press on the ring moves
// the thumb under the pointer and a drag follows it; the wheel and the arrow keys step it. Every
// change made by the user emits valueChanged; setValue does not.
class CircularSlider final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValueByUser)
    Q_PROPERTY(QString valueText READ valueText)
  public:
    explicit CircularSlider(QWidget* parent = nullptr);

    static constexpr double minimumAngleDegrees = -20;
    static constexpr double maximumAngleDegrees = 200;
    static constexpr double thumbRadius = 20;
    static constexpr double keyStep = 0.01;
    static constexpr double pageStep = 0.1;

    double value() const { return value_; }
    void setValue(double value);
    // Moves the thumb as a drag would, reporting the change (the wheel and keys go this way).
    void setValueByUser(double value);
    // What the value means to the user ("1.5×"), as assistive technology says it.
    QString valueText() const { return valueText_; }
    void setValueText(const QString& text);
    // The thumb's angle in screen radians (0 right, clockwise): 3π/2 at 0.5.
    double thumbAngle() const;
    // The value for a point in this widget's coordinates (ends held where the track stops).
    double valueAt(QPointF point) const;
    // Whether a press at POINT grabs the thumb: on the ring, give or take the thumb's radius.
    bool isOnTrack(QPointF point) const;

  signals:
    void valueChanged();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    double value_ = 0.5;
    QString valueText_;
    bool dragging_ = false;
};

}  // namespace vantro
