#include "Flows/Common/KeyboardFocus.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>
#include <optional>
#include <vector>

#include "Flows/Common/FocusRing.h"

namespace vantro {
namespace {

constexpr const char* kTakesKeysProperty = "vantroTakesActivationKeys";
constexpr int kRowTolerance = 4;  // centres this close count as one line

// The keys that move the focus or a focused control: using them shows where the focus is.
bool isNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

class KeyboardFilter final : public QObject {
  public:
    explicit KeyboardFilter(QObject* parent) : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this, [this] { updateRing(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!keyboardMode_ && isNavigationKey(key->key())) {
                    keyboardMode_ = true;
                    updateRing();
                }
                QWidget* focus = KeyboardFocus::focusedWidget();
                if (watched != focus || key->isAutoRepeat())
                    return false;
                // A button the keyboard brought the focus to pressed with Enter, as Space
                // presses it; after a click on a button Enter keeps the screen's own role (the
                // export sheet saves).
                auto* button = qobject_cast<QAbstractButton*>(focus);
                if (button && key->key() != Qt::Key_Space && KeyboardFocus::isActivationKey(key) &&
                    KeyboardFocus::takesActivationKeys(button)) {
                    if (button->isEnabled())
                        button->animateClick();
                    return true;
                }
                return false;
            }
            case QEvent::FocusIn:
                // The focus moving inside a drawn screen changes no application focus widget.
                if (keyboardMode_ && qobject_cast<QWidget*>(watched))
                    updateRing();
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (keyboardMode_) {
                    keyboardMode_ = false;
                    updateRing();
                }
                return false;
            case QEvent::ShortcutOverride: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (watched == KeyboardFocus::focusedWidget() &&
                    KeyboardFocus::isActivationKey(key) &&
                    KeyboardFocus::takesActivationKeys(static_cast<QWidget*>(watched))) {
                    event->accept();
                    return true;
                }
                return false;
            }
            default:
                return false;
        }
    }

  private:
    void updateRing() {
        QWidget* focus = KeyboardFocus::focusedWidget();
        FocusRing::showOn(keyboardMode_ && focus && !focus->isWindow() ? focus : nullptr);
    }

    bool keyboardMode_ = false;
};

// Where WIDGET shows in WINDOW, and the point whose hit says whether it is covered: its visible
// part, or the scroll area it is scrolled out of.
struct Placement {
    QRect rect;
    QPoint probe;
    QWidget* probeOwner;
};

std::optional<Placement> placementOf(QWidget* window, QWidget* widget) {
    const QRect visible = widget->visibleRegion().boundingRect();
    if (!visible.isEmpty()) {
        const QRect shown(widget->mapTo(window, visible.topLeft()), visible.size());
        return Placement{shown, shown.center(), widget};
    }
    for (QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            QWidget* viewport = area->viewport();
            const QRect shown(viewport->mapTo(window, QPoint()), viewport->size());
            if (shown.isEmpty())
                return std::nullopt;
            return Placement{shown, shown.center(), area};
        }
    }
    return std::nullopt;
}

bool isUncovered(QWidget* window, const Placement& place) {
    QWidget* hit = window->childAt(place.probe);
    if (!hit)
        return true;  // nothing takes a click there but the window itself
    return hit == place.probeOwner || place.probeOwner->isAncestorOf(hit) ||
           hit->isAncestorOf(place.probeOwner);
}

}  // namespace

void KeyboardFocus::install() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new KeyboardFilter(qApp));
}

QWidget* KeyboardFocus::focusedWidget() {
    QWidget* focus = QApplication::focusWidget();
    auto* view = qobject_cast<QGraphicsView*>(focus);
    if (!view || !view->scene())
        return focus;
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
    if (!proxy || !proxy->widget())
        return focus;
    QWidget* inner = proxy->widget()->focusWidget();
    return inner && inner->hasFocus() ? inner : focus;
}

bool KeyboardFocus::takesActivationKeys(const QWidget* widget) {
    // Only while the ring shows it has the focus: after a click on a button, Space keeps its
    // window-wide roles (play, hold the apply button) rather than pressing that button again.
    if (!widget || FocusRing::target() != widget)
        return false;
    return qobject_cast<const QAbstractButton*>(widget) ||
           widget->property(kTakesKeysProperty).toBool();
}

void KeyboardFocus::setTakesActivationKeys(QWidget* widget, bool takes) {
    widget->setProperty(kTakesKeysProperty, takes);
}

bool KeyboardFocus::isActivationKey(const QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
           event->key() == Qt::Key_Space;
}

QList<QWidget*> KeyboardFocus::tabStops(QWidget* window) {
    struct Stop {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Stop> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (w->window() != window)
            continue;
        const auto place = placementOf(window, w);
        if (!place || !isUncovered(window, *place))
            continue;
        stops.push_back({w, place->rect});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        const int ay = a.rect.center().y() / kRowTolerance;
        const int by = b.rect.center().y() / kRowTolerance;
        if (ay != by)
            return ay < by;
        return a.rect.center().x() < b.rect.center().x();
    });
    QList<QWidget*> list;
    for (const Stop& s : stops)
        list.append(s.widget);
    return list;
}

bool KeyboardFocus::focusNext(QWidget* window, bool forward) {
    const QList<QWidget*> stops = tabStops(window);
    if (stops.isEmpty())
        return false;
    QWidget* focus = focusedWidget();
    qsizetype index = -1;
    for (QWidget* w = focus; w && index < 0 && w != window; w = w->parentWidget())
        index = stops.indexOf(w);
    qsizetype next = 0;
    if (index < 0)
        next = forward ? 0 : stops.size() - 1;
    else
        next = (index + (forward ? 1 : stops.size() - 1)) % stops.size();
    QWidget* target = stops[next];
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* p = target->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(target, 0, 0);
            break;
        }
    }
    return true;
}

void KeyboardFocus::focusFirstIn(QWidget* screen) {
    QWidget* window = screen->window();
    for (QWidget* w : tabStops(window)) {
        if (screen->isAncestorOf(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace vantro
