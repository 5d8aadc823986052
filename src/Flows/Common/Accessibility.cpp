#include "Flows/Common/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QWidget>

namespace vantro {
namespace {

constexpr const char* kRoleProperty = "vantroAccessibleRole";

class RoleAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && role() == QAccessible::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const QVariant text = widget()->property("valueText");
            if (text.isValid())
                return text.toString();
        }
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                return button->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::PageTab || role() == QAccessible::ListItem) {
            s.selectable = true;
            s.selected = widget()->property("selected").toBool();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (isPressable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name != pressAction() || !isPressable()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            button->click();
        else
            QMetaObject::invokeMethod(widget(), "accessiblePress");
    }

    QVariant currentValue() const override { return widget()->property("value"); }
    void setCurrentValue(const QVariant& value) override { widget()->setProperty("value", value); }
    QVariant maximumValue() const override { return bound("maximum", 1.0); }
    QVariant minimumValue() const override { return bound("minimum", 0.0); }
    QVariant minimumStepSize() const override { return bound("step", 0.01); }

  private:
    bool isPressable() const {
        return qobject_cast<QAbstractButton*>(widget()) ||
               widget()->metaObject()->indexOfMethod("accessiblePress()") >= 0;
    }
    QVariant bound(const char* name, double fallback) const {
        const QVariant value = widget()->property(name);
        return value.isValid() ? value : QVariant(fallback);
    }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void Accessibility::setRole(QWidget* widget, QAccessible::Role role, const QString& name) {
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
    if (!name.isEmpty())
        widget->setAccessibleName(name);
}

QAccessible::Role Accessibility::roleOf(const QWidget* widget) {
    const QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::NoRole;
}

}  // namespace vantro
