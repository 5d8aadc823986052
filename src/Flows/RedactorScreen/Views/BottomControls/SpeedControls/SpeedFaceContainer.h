#pragma once

#include <QWidget>

namespace vantro {

// Holds the speedometer face under the dial.
class SpeedFaceContainer final : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
};

}  // namespace vantro
