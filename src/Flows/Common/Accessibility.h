#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace vantro {

// Roles and names for assistive technology where a widget's class alone says only "client".
// A slider reports its "value" property between "minimum" and "maximum" (0 … 1 when it has
// neither) and its "valueText" property as the value spoken; page tabs and list items report
// the "selected" property; pressing runs a button's click or the widget's accessiblePress slot.
class Accessibility {
  public:
    // Must be called before assistive technology first asks about WIDGET (in its constructor).
    static void setRole(QWidget* widget, QAccessible::Role role, const QString& name = {});
    // The role given with setRole; QAccessible::NoRole when none was.
    static QAccessible::Role roleOf(const QWidget* widget);
};

}  // namespace vantro
