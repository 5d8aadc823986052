#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "Core/Color.h"

namespace vantro {

// The colour cells over the thumbnails, painted by one widget: a strip thousands of points wide
// holds thousands of cells, and a widget each would nest that many paints.
class TimeLineCells final : public QWidget {
    Q_OBJECT
  public:
    explicit TimeLineCells(QWidget* parent = nullptr);

    // COUNT cells of equal width across the widget, all transparent.
    void setCount(int count);
    int count() const { return static_cast<int>(colors_.size()); }
    double cellWidth() const;
    // An empty colour draws nothing; an index outside the cells is ignored.
    void setColor(int index, std::optional<Color> color);
    std::optional<Color> color(int index) const;
    // Cells that show a colour (opacity above zero).
    int paintedCount() const;
    // The whole-pixel span of a cell: the edges of neighbours meet exactly.
    QRect cellRect(int index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::optional<Color>> colors_;
};

}  // namespace vantro
