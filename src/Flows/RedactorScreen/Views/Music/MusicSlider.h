#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vantro {

// A horizontal volume slider with the standard range 0...1: the track left of the thumb is the
// "minTrack" image, the rest "maxTrack". It reports every change the user makes while dragging
// (valueChanged); values set by the program are not reported, as a phone slider does.
class MusicSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValueByUser)
    Q_PROPERTY(QString valueText READ valueText)
  public:
    // The height a slider needs, in points.
    static constexpr int kHeight = 31;

    explicit MusicSlider(int tag, float value, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    float value() const { return value_; }
    // Moves the thumb; animated moves take a quarter of a second. Not reported.
    void setValue(float value, bool animated);
    // Moves the thumb as a drag would, reported (assistive technology sets it so).
    void setValueByUser(float value) { userSet(value); }
    // The volume in per cent, as assistive technology says it.
    QString valueText() const;

  signals:
    void valueChanged(float value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QRectF trackRect() const;
    void userSet(float value);
    void setShown(float value);
    float valueAt(double x) const;

    const int tag_;
    float value_;
    float shown_;  // where the thumb is drawn; follows value_ through the animation
    bool dragging_ = false;
    QVariantAnimation* animation_ = nullptr;
};

}  // namespace vantro
