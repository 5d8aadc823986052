#include "Flows/Common/AnchorLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <cmath>
#include <optional>
#include <utility>

namespace vantro {

namespace {

// Keeps an anchor that was not set apart from one set to 0.
std::optional<double> valueOf(const ConstraintRef& constraint) {
    if (!constraint)
        return std::nullopt;
    return constraint->constant();
}

// One axis: the start and length of a child inside a parent of length PARENT.
std::pair<double, double> place(double parent, double hint, const ConstraintRef& startC,
                                const ConstraintRef& endC, const ConstraintRef& lengthC,
                                const ConstraintRef& centerC) {
    const auto start = valueOf(startC);
    const auto end = valueOf(endC);
    const auto length = valueOf(lengthC);
    const auto center = valueOf(centerC);
    // Two edges decide the length, so a fixed length, the hint and the centre are ignored. In a
    // parent of 375 with start 72 and end 100 the child starts at 72 and is 203 long.
    if (start && end)
        return {*start, parent - *start - *end};
    const double size = length.value_or(hint);
    if (start)
        return {*start, size};
    // Measured back from the far edge: parent 375, end 20 and size 64 give a start of 291.
    if (end)
        return {parent - *end - size, size};
    // Used only when neither edge is set. Parent 44, size 28 and offset 0 give a start of 8.
    if (center)
        return {(parent - size) / 2 + *center, size};
    return {0, size};
}

}  // namespace

Anchors Anchors::pinAll(double inset) {
    Anchors anchors;
    return anchors.withLeft(inset).withTop(inset).withRight(inset).withBottom(inset);
}

AnchorLayout::AnchorLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

AnchorLayout::~AnchorLayout() {
    // Deletes the layout items only; a QWidgetItem does not own its widget, which belongs to the
    // parent widget.
    for (auto& entry : entries_)
        delete entry.item;
}

void AnchorLayout::addWidget(QWidget* widget, const Anchors& anchors) {
    addChildWidget(widget);
    // The copied anchors share their Constraint objects with the caller, who can keep a reference
    // and move the widget later.
    entries_.append({new QWidgetItem(widget), anchors});
    watch(anchors);
    invalidate();
}

const Anchors* AnchorLayout::anchorsOf(const QWidget* widget) const {
    for (const auto& entry : entries_) {
        if (entry.item->widget() == widget)
            return &entry.anchors;
    }
    return nullptr;
}

void AnchorLayout::watch(const Anchors& anchors) {
    for (const auto& c : {anchors.left, anchors.top, anchors.right, anchors.bottom, anchors.width,
                          anchors.height, anchors.centerX, anchors.centerY}) {
        // A Constraint has room for one callback, so it reports to the layout that watched it
        // last.
        if (c)
            c->setOnChange([this] {
                invalidate();
                if (parentWidget())
                    setGeometry(parentWidget()->rect());
            });
    }
}

void AnchorLayout::addItem(QLayoutItem* item) {
    // Items that come without anchors fill the whole parent.
    entries_.append({item, Anchors::pinAll()});
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= entries_.size())
        return nullptr;
    // The caller now owns the item, and its anchors are dropped with the entry.
    return entries_.takeAt(index).item;
}

int AnchorLayout::count() const {
    return static_cast<int>(entries_.size());
}

QSize AnchorLayout::sizeHint() const {
    // Answers with the size the parent has already, so a widget using this layout must get its
    // size from elsewhere.
    return parentWidget() ? parentWidget()->size() : QSize(0, 0);
}

void AnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (const auto& entry : entries_) {
        const QSize hint = entry.item->sizeHint();
        const auto& a = entry.anchors;
        const auto [x, w] = place(rect.width(), hint.width(), a.left, a.right, a.width, a.centerX);
        // Wrapped text is as tall as it needs at the width it was given (longer translations
        // take more lines), where the anchors leave the height open.
        const int width = static_cast<int>(std::lround(std::max(0.0, w)));
        const int hintHeight =
            entry.item->hasHeightForWidth() ? entry.item->heightForWidth(width) : hint.height();
        const auto [y, h] = place(rect.height(), hintHeight, a.top, a.bottom, a.height, a.centerY);
        entry.item->setGeometry(QRect(rect.x() + static_cast<int>(std::lround(x)),
                                      rect.y() + static_cast<int>(std::lround(y)),
                                      static_cast<int>(std::lround(std::max(0.0, w))),
                                      static_cast<int>(std::lround(std::max(0.0, h)))));
    }
}

}  // namespace vantro
