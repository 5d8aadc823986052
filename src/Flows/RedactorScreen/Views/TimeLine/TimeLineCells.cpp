#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCells.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Flows/Common/Colors.h"

namespace vantro {

namespace {
bool visible(const std::optional<Color>& c) {
    return c && c->alpha > 0;
}
}  // namespace

TimeLineCells::TimeLineCells(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimeLineCells::setCount(int count) {
    colors_.assign(static_cast<size_t>(std::max(0, count)), Color::clear());
    update();
}

double TimeLineCells::cellWidth() const {
    return colors_.empty() ? 0.0 : static_cast<double>(width()) / static_cast<double>(count());
}

QRect TimeLineCells::cellRect(int index) const {
    const double w = cellWidth();
    const int x0 = static_cast<int>(std::lround(index * w));
    const int x1 = static_cast<int>(std::lround((index + 1) * w));
    return QRect(x0, 0, x1 - x0, height());
}

void TimeLineCells::setColor(int index, std::optional<Color> color) {
    if (index < 0 || index >= count())
        return;
    auto& slot = colors_[static_cast<size_t>(index)];
    if (slot == color)
        return;
    const bool repaint = visible(slot) || visible(color);
    slot = color;
    if (repaint)
        update(cellRect(index));
}

std::optional<Color> TimeLineCells::color(int index) const {
    if (index < 0 || index >= count())
        return std::nullopt;
    return colors_[static_cast<size_t>(index)];
}

int TimeLineCells::paintedCount() const {
    return static_cast<int>(std::count_if(colors_.begin(), colors_.end(), visible));
}

void TimeLineCells::paintEvent(QPaintEvent* event) {
    const double w = cellWidth();
    if (!(w > 0))
        return;
    // Only the cells under the exposed area.
    const QRect area = event->rect();
    const int first = std::clamp(static_cast<int>(std::floor(area.left() / w)) - 1, 0, count());
    const int last =
        std::clamp(static_cast<int>(std::ceil((area.right() + 1) / w)) + 1, 0, count());
    QPainter painter(this);
    for (int i = first; i < last; ++i) {
        const auto& c = colors_[static_cast<size_t>(i)];
        if (visible(c))
            painter.fillRect(cellRect(i), toQColor(*c));
    }
}

}  // namespace vantro
