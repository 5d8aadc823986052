#include "Flows/Common/RovingFocus.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace vantro {

RovingFocus::RovingFocus(Qt::Orientation orientation, Items items, QObject* parent)
    : QObject(parent), orientation_(orientation), items_(std::move(items)) {}

QList<QWidget*> RovingFocus::shownItems() const {
    QList<QWidget*> shown;
    for (QWidget* item : items_()) {
        if (item && !item->isHidden())
            shown.append(item);
    }
    return shown;
}

void RovingFocus::refresh() {
    const QList<QWidget*> shown = shownItems();
    if (!current_ || !shown.contains(current_.data()))
        current_ = shown.isEmpty() ? nullptr : shown.front();
    for (QWidget* item : items_()) {
        if (!item)
            continue;
        item->removeEventFilter(this);
        item->installEventFilter(this);
        item->setFocusPolicy(item == current_ ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void RovingFocus::makeCurrent(QWidget* item) {
    if (current_ == item)
        return;
    current_ = item;
    for (QWidget* other : items_()) {
        if (other)
            other->setFocusPolicy(other == item ? Qt::StrongFocus : Qt::ClickFocus);
    }
    emit currentChanged(item);
}

void RovingFocus::focusItem(int index) {
    const QList<QWidget*> shown = shownItems();
    if (shown.isEmpty())
        return;
    QWidget* item = shown[std::clamp<qsizetype>(index, 0, shown.size() - 1)];
    makeCurrent(item);
    item->setFocus(Qt::OtherFocusReason);
    for (QWidget* p = item->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(item, 8, 0);
            break;
        }
    }
}

bool RovingFocus::eventFilter(QObject* watched, QEvent* event) {
    auto* item = qobject_cast<QWidget*>(watched);
    if (!item)
        return false;
    if (event->type() == QEvent::FocusIn) {
        makeCurrent(item);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QList<QWidget*> shown = shownItems();
    const auto index = shown.indexOf(item);
    if (index < 0)
        return false;
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int back = horizontal ? Qt::Key_Left : Qt::Key_Up;
    const int forth = horizontal ? Qt::Key_Right : Qt::Key_Down;
    if (key->key() == back)
        focusItem(static_cast<int>(index) - 1);
    else if (key->key() == forth)
        focusItem(static_cast<int>(index) + 1);
    else if (key->key() == Qt::Key_Home)
        focusItem(0);
    else if (key->key() == Qt::Key_End)
        focusItem(static_cast<int>(shown.size()) - 1);
    else
        return false;
    return true;
}

}  // namespace vantro
