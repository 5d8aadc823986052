#pragma once

#include <QList>

class QKeyEvent;
class QWidget;

namespace vantro {

// Keyboard operation shared by every screen. Once installed: the focus ring is drawn while the
// user works with the keyboard (Tab, the arrows, Home, End and the page keys show it, a click
// hides it, as after a click the pointer says where one is); Enter and Space on a focused control
// that takes them (buttons, tiles, rows) go to that control, ahead of the window-wide roles of
// Space; and Tab moves through the controls of the screen on top in reading order, top to bottom,
// then left to right.
class KeyboardFocus {
  public:
    // Once per application; later calls do nothing.
    static void install();

    // The widget with the keyboard focus. Inside a screen a graphics view draws, that is the
    // screen's focused widget: the application's focus widget is the view there.
    static QWidget* focusedWidget();

    // Whether WIDGET handles Space and Enter itself now: it shows the focus ring (the keyboard
    // brought the focus there) and is a button or said so with setTakesActivationKeys.
    static bool takesActivationKeys(const QWidget* widget);
    static void setTakesActivationKeys(QWidget* widget, bool takes = true);
    // Enter, Return or Space without modifiers (the keypad's Enter included).
    static bool isActivationKey(const QKeyEvent* event);

    // The controls Tab visits in WINDOW now, in order: shown, enabled, taking the focus by Tab,
    // and not covered by another screen.
    static QList<QWidget*> tabStops(QWidget* window);
    // Moves the focus to the next (or previous) tab stop of WINDOW, round from the last to the
    // first; false when WINDOW has none.
    static bool focusNext(QWidget* window, bool forward);
    // Gives the focus to the first tab stop inside SCREEN (a screen just presented).
    static void focusFirstIn(QWidget* screen);
};

}  // namespace vantro
