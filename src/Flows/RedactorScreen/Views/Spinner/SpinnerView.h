#pragma once

#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"

namespace vantro {

class ActivityIndicator;
class RedactorMediator;

// The full-screen loading indicator shown while a picked video is being fetched: black at 50 %
// over everything, taking every touch, a white indicator in the middle.
class SpinnerView final : public QWidget {
    Q_OBJECT

  public:
    explicit SpinnerView(std::shared_ptr<RedactorMediator> redactorMediator,
                         QWidget* parent = nullptr);

    ActivityIndicator* spinner() const { return spinner_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void apply(bool animating);

    ActivityIndicator* spinner_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    Lifetime lifetime_;
};

}  // namespace vantro
