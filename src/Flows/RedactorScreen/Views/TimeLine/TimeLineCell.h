#pragma once

#include <QWidget>
#include <optional>

#include "Core/Color.h"

namespace vantro {

// One colour cell of the strip; an empty background draws nothing.
class TimeLineCell final : public QWidget {
    Q_OBJECT
  public:
    explicit TimeLineCell(QWidget* parent = nullptr);
    void setBackgroundColor(std::optional<Color> color);
    const std::optional<Color>& backgroundColor() const { return color_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<Color> color_;
};

}  // namespace vantro
