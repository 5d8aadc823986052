#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace vantro {

// A spinning activity indicator of the medium style: twelve fading spokes turning in steps.
class ActivityIndicator final : public QWidget {
    Q_OBJECT

  public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {20, 20}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_ = Qt::white;
    QTimer timer_;
    int step_ = 0;
};

}  // namespace vantro
