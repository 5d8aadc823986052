#include "App/EmbeddedAccessible.h"

#include <QColor>
#include <QGraphicsView>
#include <QWidget>

#include "App/ScreenAccessBridge.h"

namespace vantro {

EmbeddedAccessible::EmbeddedAccessible(ScreenAccessBridge* bridge, QAccessibleInterface* inner)
    : bridge_(bridge),
      innerId_(QAccessible::uniqueId(inner)),
      inner_(inner),
      object_(inner->object()),
      hasObject_(inner->object() != nullptr) {}

EmbeddedAccessible::~EmbeddedAccessible() {
    if (bridge_)
        bridge_->forget(innerId_);
}

QAccessibleInterface* EmbeddedAccessible::inner() const {
    // The Id of an interface that went may be given to another.
    QAccessibleInterface* inner = QAccessible::accessibleInterface(innerId_);
    if (inner != inner_ || (hasObject_ && !object_))
        return nullptr;
    return inner;
}

bool EmbeddedAccessible::isValid() const {
    QAccessibleInterface* in = inner();
    return in && in->isValid();
}

QObject* EmbeddedAccessible::object() const {
    return object_.data();
}

QWindow* EmbeddedAccessible::window() const {
    if (bridge_ && bridge_->embeds())
        return bridge_->view()->window()->windowHandle();
    QAccessibleInterface* in = inner();
    return in ? in->window() : nullptr;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> EmbeddedAccessible::relations(
    QAccessible::Relation match) const {
    QAccessibleInterface* in = inner();
    if (!in)
        return {};
    auto related = in->relations(match);
    if (bridge_) {
        for (auto& relation : related)
            relation.first = bridge_->wrap(relation.first);
    }
    return related;
}

QAccessibleInterface* EmbeddedAccessible::focusChild() const {
    QAccessibleInterface* in = inner();
    if (!in)
        return nullptr;
    QAccessibleInterface* focused = in->focusChild();
    return bridge_ ? bridge_->wrap(focused) : focused;
}

QAccessibleInterface* EmbeddedAccessible::childAt(int x, int y) const {
    // The last child is drawn over the others (screens presented over the root, for one).
    for (int index = childCount() - 1; index >= 0; --index) {
        QAccessibleInterface* c = child(index);
        if (c && !c->state().invisible && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QAccessibleInterface* EmbeddedAccessible::parent() const {
    QAccessibleInterface* in = inner();
    if (!in)
        return nullptr;
    if (bridge_ && bridge_->embeds() && object_ == bridge_->screen())
        return bridge_->viewInterface();
    QAccessibleInterface* up = in->parent();
    return bridge_ ? bridge_->wrap(up) : up;
}

QAccessibleInterface* EmbeddedAccessible::child(int index) const {
    QAccessibleInterface* in = inner();
    if (!in)
        return nullptr;
    QAccessibleInterface* c = in->child(index);
    return bridge_ ? bridge_->wrap(c) : c;
}

int EmbeddedAccessible::childCount() const {
    QAccessibleInterface* in = inner();
    return in ? in->childCount() : 0;
}

int EmbeddedAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QAccessibleInterface* in = inner();
    if (!in || !child)
        return -1;
    if (auto* standIn = dynamic_cast<const EmbeddedAccessible*>(child))
        child = standIn->inner();
    return child ? in->indexOfChild(child) : -1;
}

QString EmbeddedAccessible::text(QAccessible::Text t) const {
    QAccessibleInterface* in = inner();
    return in ? in->text(t) : QString();
}

void EmbeddedAccessible::setText(QAccessible::Text t, const QString& text) {
    if (QAccessibleInterface* in = inner())
        in->setText(t, text);
}

QRect EmbeddedAccessible::rect() const {
    QAccessibleInterface* in = inner();
    if (!in)
        return {};
    return bridge_ ? bridge_->desktopRect(in) : in->rect();
}

QAccessible::Role EmbeddedAccessible::role() const {
    QAccessibleInterface* in = inner();
    return in ? in->role() : QAccessible::NoRole;
}

QAccessible::State EmbeddedAccessible::state() const {
    QAccessibleInterface* in = inner();
    if (in)
        return in->state();
    QAccessible::State gone;
    gone.invisible = true;
    return gone;
}

QColor EmbeddedAccessible::foregroundColor() const {
    QAccessibleInterface* in = inner();
    return in ? in->foregroundColor() : QColor();
}

QColor EmbeddedAccessible::backgroundColor() const {
    QAccessibleInterface* in = inner();
    return in ? in->backgroundColor() : QColor();
}

void* EmbeddedAccessible::interface_cast(QAccessible::InterfaceType type) {
    QAccessibleInterface* in = inner();
    return in ? in->interface_cast(type) : nullptr;
}

}  // namespace vantro
