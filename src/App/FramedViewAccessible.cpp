#include "App/FramedViewAccessible.h"

#include <QGraphicsView>

#include "App/ScreenAccessBridge.h"

namespace vantro {

FramedViewAccessible::FramedViewAccessible(QGraphicsView* view, ScreenAccessBridge* bridge)
    : QAccessibleWidget(view, QAccessible::Pane), bridge_(bridge) {}

QAccessibleInterface* FramedViewAccessible::screenInterface() const {
    if (!bridge_ || !bridge_->embeds())
        return nullptr;
    return bridge_->wrap(QAccessible::queryAccessibleInterface(bridge_->screen()));
}

int FramedViewAccessible::childCount() const {
    return bridge_ && bridge_->embeds() ? 1 : 0;
}

QAccessibleInterface* FramedViewAccessible::child(int index) const {
    return index == 0 ? screenInterface() : nullptr;
}

int FramedViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child && bridge_ && bridge_->embeds() && child->object() == bridge_->screen() ? 0 : -1;
}

QAccessibleInterface* FramedViewAccessible::childAt(int x, int y) const {
    QAccessibleInterface* screen = screenInterface();
    return screen && screen->rect().contains(x, y) ? screen : nullptr;
}

QAccessibleInterface* FramedViewAccessible::focusChild() const {
    if (!bridge_ || !bridge_->embeds() || !widget()->hasFocus())
        return QAccessibleWidget::focusChild();
    QWidget* focused = bridge_->screen()->focusWidget();
    if (!focused)
        return screenInterface();
    return bridge_->wrap(QAccessible::queryAccessibleInterface(focused));
}

QString FramedViewAccessible::text(QAccessible::Text t) const {
    const QString own = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && own.isEmpty() && bridge_ && bridge_->screen())
        return bridge_->screen()->windowTitle();
    return own;
}

}  // namespace vantro
