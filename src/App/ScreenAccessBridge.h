#pragma once

#include <QAccessible>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace vantro {

// Lets assistive technology reach a screen that a graphics view draws scaled through a proxy:
// Qt's accessibility stops at the view, as the screen is no widget child of it. With a bridge
// on the view, the view's accessible child is the screen; every interface below it stands in
// for Qt's own (EmbeddedAccessible) with its place mapped through the view's scale onto the
// desktop, and a focus change inside the screen is announced as it is for any other widget.
class ScreenAccessBridge final : public QObject {
    Q_OBJECT

  public:
    // Attaches to VIEW (its child from now on), which shows SCREEN through PROXY. Before
    // anything asks about the view's accessibility.
    ScreenAccessBridge(QGraphicsView* view, QGraphicsProxyWidget* proxy, QWidget* screen);
    ~ScreenAccessBridge() override;

    // Whether the screen is drawn by the view now.
    bool embeds() const;
    QGraphicsView* view() const { return view_; }
    QWidget* screen() const { return screen_; }
    // The view's interface (the parent of the screen's).
    QAccessibleInterface* viewInterface() const;
    // The stand-in for Qt's interface INNER of something inside the screen; INNER itself
    // when it is already one, or lies outside the screen.
    QAccessibleInterface* wrap(QAccessibleInterface* inner);
    // Where INNER (Qt's interface of something inside the screen) is on the desktop.
    QRect desktopRect(QAccessibleInterface* inner) const;
    // Where the rectangle LOCAL of WIDGET (inside the screen) is drawn on the desktop.
    QRect desktopRect(const QWidget* widget, const QRectF& local) const;

    // An interface of the stand-in for INNER's Id went.
    void forget(QAccessible::Id inner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool inside(const QObject* object) const;
    void hideScreenWindow();

    QPointer<QGraphicsView> view_;
    QPointer<QGraphicsProxyWidget> proxy_;
    QPointer<QWidget> screen_;
    // The widget whose focus was announced last, until it loses it: Qt gives a widget inside a
    // proxy its focus-in twice.
    QPointer<QWidget> announced_;
    // Qt's interface's Id → its stand-in's Id.
    QHash<QAccessible::Id, QAccessible::Id> standIns_;
};

}  // namespace vantro
