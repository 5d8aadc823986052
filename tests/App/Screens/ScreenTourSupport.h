#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "App/Tour.h"
#include "Flows/Common/Accessibility.h"
#include "Platform/MainScreen.h"

namespace vantro::test {

// The tour's states on a screen of WIDTH × HEIGHT points (those that pick their own size keep
// it), each handed to LOOK at its moment; the main screen's size is put back afterwards.
inline bool visitTour(double width, double height, const Tour::Look& look) {
    const double oldWidth = MainScreen::width();
    const double oldHeight = MainScreen::height();
    MainScreen::setSize(width, height);
    const bool made = Tour::visit(Tour::states(), look);
    MainScreen::setSize(oldWidth, oldHeight);
    return made;
}

// What the user can work: buttons, and everything that takes the focus or says it is a control.
inline bool isControl(const QWidget* widget) {
    if (qobject_cast<const QAbstractButton*>(widget) || (widget->focusPolicy() & Qt::TabFocus))
        return true;
    switch (Accessibility::roleOf(widget)) {
        case QAccessible::Button:
        case QAccessible::Slider:
        case QAccessible::ListItem:
        case QAccessible::PageTab:
        case QAccessible::Link:
            return true;
        default:
            return false;
    }
}

// Where WIDGET is in its window, for saying which control a finding is about.
inline std::string describe(const QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return std::string(widget->metaObject()->className()) + " \"" +
           widget->objectName().toStdString() + "\" at (" + std::to_string(at.x()) + ", " +
           std::to_string(at.y()) + ") " + std::to_string(widget->width()) + "×" +
           std::to_string(widget->height());
}

// The controls a user sees and can reach on the screen on top: shown, enabled, and the point a
// click at their middle lands on is theirs (not a screen presented over them).
inline std::vector<QWidget*> shownControls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || !w->isEnabled() || !isControl(w))
            continue;
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;  // scrolled out of its row: the arrows reach it
        const QPoint middle = w->mapTo(window, visible.center());
        QWidget* hit = window->childAt(middle);
        if (hit && hit != w && !w->isAncestorOf(hit) && !hit->isAncestorOf(w))
            continue;
        controls.push_back(w);
    }
    return controls;
}

}  // namespace vantro::test
