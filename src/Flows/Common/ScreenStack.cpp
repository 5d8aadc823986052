#include "Flows/Common/ScreenStack.h"

#include <QWidget>

namespace vantro {

namespace {

constexpr const char* kPresentedScreen = "vantroPresentedScreen";

bool isPresented(const QWidget* widget) {
    return widget->property(kPresentedScreen).toBool();
}

bool showsPresentedScreen(const QWidget* screen) {
    for (const QWidget* child : screen->findChildren<QWidget*>()) {
        if (isPresented(child) && child->isVisible())
            return true;
    }
    return false;
}

// A visible widget above AT among its siblings that is a presented screen, or, when AT is one of
// the screens filling the window, another that covers it.
bool coveredFromAbove(const QWidget* at) {
    const QWidget* parent = at->parentWidget();
    if (!parent)
        return false;
    const bool amongScreens = parent->isWindow() && at->geometry() == parent->rect();
    const auto& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size(); ++i) {
        auto* above = qobject_cast<QWidget*>(siblings[i]);
        if (!above || above->isWindow() || !above->isVisible())
            continue;
        if (isPresented(above) || (amongScreens && above->geometry().contains(at->geometry())))
            return true;
    }
    return false;
}

}  // namespace

void markPresentedScreen(QWidget* screen) {
    screen->setProperty(kPresentedScreen, true);
}

bool isOnTopScreen(const QWidget* widget) {
    if (!widget)
        return false;
    // The screen WIDGET belongs to: the nearest presented screen around it, else the window's
    // child that holds it.
    const QWidget* screen = widget;
    while (screen->parentWidget() && !screen->parentWidget()->isWindow() && !isPresented(screen))
        screen = screen->parentWidget();
    if (showsPresentedScreen(screen))
        return false;
    for (const QWidget* at = screen; at && !at->isWindow(); at = at->parentWidget()) {
        if (coveredFromAbove(at))
            return false;
    }
    return true;
}

}  // namespace vantro
