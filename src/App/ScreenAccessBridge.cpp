#include "App/ScreenAccessBridge.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "App/EmbeddedAccessible.h"
#include "App/FramedViewAccessible.h"

namespace vantro {
namespace {

// How far up an interface's parents an item (a list's cell) may be from the widget drawing it.
constexpr int kDeepestItem = 64;

QAccessibleInterface* framedViewFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<QGraphicsView*>(object);
    if (!view)
        return nullptr;
    auto* bridge = view->findChild<ScreenAccessBridge*>(QString(), Qt::FindDirectChildrenOnly);
    return bridge ? new FramedViewAccessible(view, bridge) : nullptr;
}

// The widget OBJECT is, or the nearest widget it belongs to.
const QWidget* widgetOf(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent()) {
        if (auto* widget = qobject_cast<const QWidget*>(o))
            return widget;
    }
    return nullptr;
}

}  // namespace

ScreenAccessBridge::ScreenAccessBridge(QGraphicsView* view, QGraphicsProxyWidget* proxy,
                                       QWidget* screen)
    : QObject(view), view_(view), proxy_(proxy), screen_(screen) {
    // Installed after the widgets' own factory, so asked before it.
    static const bool installed = [] {
        QAccessible::installFactory(framedViewFactory);
        return true;
    }();
    (void)installed;
    // Focus inside the screen moves without the application's focus widget (the view) changing,
    // so Qt announces none of it.
    qApp->installEventFilter(this);
    hideScreenWindow();
}

ScreenAccessBridge::~ScreenAccessBridge() = default;

bool ScreenAccessBridge::embeds() const {
    return view_ && proxy_ && screen_ && proxy_->widget() == screen_ &&
           proxy_->scene() == view_->scene();
}

QAccessibleInterface* ScreenAccessBridge::viewInterface() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

bool ScreenAccessBridge::inside(const QObject* object) const {
    if (!object)
        return true;  // an item reached from an interface inside
    const QWidget* widget = widgetOf(object);
    return widget && screen_ && (widget == screen_ || screen_->isAncestorOf(widget));
}

QAccessibleInterface* ScreenAccessBridge::wrap(QAccessibleInterface* inner) {
    if (!inner || dynamic_cast<EmbeddedAccessible*>(inner) || !embeds() || !inside(inner->object()))
        return inner;
    const QAccessible::Id id = QAccessible::uniqueId(inner);
    if (const auto known = standIns_.constFind(id); known != standIns_.constEnd()) {
        if (auto* standIn =
                dynamic_cast<EmbeddedAccessible*>(QAccessible::accessibleInterface(*known));
            standIn && standIn->inner() == inner)
            return standIn;
    }
    auto* standIn = new EmbeddedAccessible(this, inner);
    standIns_.insert(id, QAccessible::registerAccessibleInterface(standIn));
    return standIn;
}

void ScreenAccessBridge::forget(QAccessible::Id inner) {
    standIns_.remove(inner);
}

QRect ScreenAccessBridge::desktopRect(QAccessibleInterface* inner) const {
    const QRect placed = inner->rect();
    if (placed.isNull() || !embeds())
        return placed;
    // Qt puts a widget's corner through the view onto the desktop, but keeps its size unscaled.
    auto* widget = qobject_cast<const QWidget*>(inner->object());
    if (widget && placed.size() == widget->size())
        return widget->window() == screen_ ? desktopRect(widget, QRectF(widget->rect())) : placed;
    // An item (or a part of a widget): placed from the corner Qt gives it, in the widget drawing
    // it.
    QAccessibleInterface* up = widget ? nullptr : inner->parent();
    for (int depth = 0; !widget && up && depth < kDeepestItem; ++depth) {
        widget = qobject_cast<const QWidget*>(up->object());
        up = up->parent();
    }
    if (!widget || widget->window() != screen_)
        return placed;
    const QPointF corner = widget->mapFromGlobal(QPointF(placed.topLeft()));
    return desktopRect(widget, QRectF(corner, QSizeF(placed.size())));
}

QRect ScreenAccessBridge::desktopRect(const QWidget* widget, const QRectF& local) const {
    if (!embeds())
        return local.toAlignedRect();
    const QPointF origin = widget->mapTo(screen_.data(), QPointF(0, 0));
    const QRectF inScene = proxy_->mapRectToScene(local.translated(origin));
    const QRectF inViewport = view_->viewportTransform().mapRect(inScene);
    const QRectF onDesktop = inViewport.translated(view_->viewport()->mapToGlobal(QPointF(0, 0)));
    const QPoint topLeft(static_cast<int>(std::lround(onDesktop.left())),
                         static_cast<int>(std::lround(onDesktop.top())));
    const QPoint bottomRight(static_cast<int>(std::lround(onDesktop.right())),
                             static_cast<int>(std::lround(onDesktop.bottom())));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

bool ScreenAccessBridge::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (watched == screen_)
                hideScreenWindow();
            return false;
        case QEvent::FocusOut:
            if (watched == announced_)
                announced_ = nullptr;
            return false;
        case QEvent::FocusIn:
            break;
        default:
            return false;
    }
    // As Qt does for a focus change of its own, whether or not assistive technology listens:
    // focus changes are few.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == announced_ || !embeds() || widget->window() != screen_)
        return false;
    if (QAccessibleInterface* focused = wrap(QAccessible::queryAccessibleInterface(widget))) {
        announced_ = widget;
        QAccessibleEvent focus(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    return false;
}

void ScreenAccessBridge::hideScreenWindow() {
    // Showing the screen makes it a native window of its own that is never put on the desktop
    // (the view draws the screen); assistive technology lists every top-level window but popups,
    // so it is marked one, or the screen would show twice, the second time unscaled.
    QWindow* own = screen_ ? screen_->windowHandle() : nullptr;
    if (own && proxy_ && proxy_->widget() == screen_ && own->type() != Qt::Popup &&
        !own->isVisible())
        own->setFlags((own->flags() & ~Qt::WindowType_Mask) | Qt::Popup);
}

}  // namespace vantro
