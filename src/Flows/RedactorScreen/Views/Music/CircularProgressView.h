#pragma once

#include <QColor>
#include <QWidget>

namespace vantro {

// A download ring: a full circle whose filled arc grows with the value, and the value as a
// percentage of the maximum in its centre. The arc starts half a circle round from the right,
// at the left, and runs clockwise.
class CircularProgressView : public QWidget {
    Q_OBJECT
  public:
    explicit CircularProgressView(QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    double maximum() const { return maximum_; }
    void setMaximum(double maximum);
    // The text in the centre, e.g. "42%".
    QString percentageText() const;

    void setLineWidth(double width);
    void setStrokeColor(const QColor& color);
    void setRingBackground(const QColor& color);
    void setTextColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double fraction() const;

    double value_ = 0;
    double maximum_ = 100;
    double lineWidth_ = 1;
    QColor stroke_ = Qt::black;
    QColor background_ = Qt::transparent;
    QColor text_ = Qt::black;
};

}  // namespace vantro
