#pragma once

#include <QAccessible>
#include <QPointer>

namespace vantro {

class ScreenAccessBridge;

// Qt's interface of something inside a screen drawn through a graphics proxy, as assistive
// technology must see it: the same name, role, state, value and actions, its place on the
// desktop as drawn (scaled), and parents and children that lead up to the desktop window and
// down through stand-ins like it. It answers for the same object as Qt's interface, so the
// events Qt raises for that object reach it too.
class EmbeddedAccessible final : public QAccessibleInterface {
  public:
    EmbeddedAccessible(ScreenAccessBridge* bridge, QAccessibleInterface* inner);
    ~EmbeddedAccessible() override;

    // Qt's interface this one stands in for; null once it went.
    QAccessibleInterface* inner() const;

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QColor foregroundColor() const override;
    QColor backgroundColor() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

  private:
    QPointer<ScreenAccessBridge> bridge_;
    QAccessible::Id innerId_;
    QAccessibleInterface* inner_;
    QPointer<QObject> object_;
    bool hasObject_;
};

}  // namespace vantro
