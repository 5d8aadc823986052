#pragma once

#include <QAccessibleWidget>
#include <QPointer>

class QGraphicsView;

namespace vantro {

class ScreenAccessBridge;

// The graphics view that draws a screen scaled: to assistive technology a pane whose one child
// is that screen (its viewport and scroll bars are of no use to the user).
class FramedViewAccessible final : public QAccessibleWidget {
  public:
    FramedViewAccessible(QGraphicsView* view, ScreenAccessBridge* bridge);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;

  private:
    QAccessibleInterface* screenInterface() const;

    QPointer<ScreenAccessBridge> bridge_;
};

}  // namespace vantro
