#include "Flows/Common/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "Flows/Common/Accessibility.h"

namespace vantro {
namespace {

QPointer<FocusRing>& ring() {
    static QPointer<FocusRing> instance;
    return instance;
}

}  // namespace

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
    setObjectName("focusRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(this, QAccessible::Indicator, tr("Focus"));
}

void FocusRing::showOn(QWidget* target) {
    QPointer<FocusRing>& current = ring();
    if (!target) {
        if (current) {
            current->hide();
            if (current->parentWidget())
                current->parentWidget()->removeEventFilter(current);
        }
        return;
    }
    if (!current)
        current = new FocusRing(target);
    current->follow(target);
}

QWidget* FocusRing::target() {
    const QPointer<FocusRing>& current = ring();
    return current && current->isVisible() ? current->parentWidget() : nullptr;
}

void FocusRing::follow(QWidget* target) {
    if (parentWidget() != target) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(target);
    }
    target->removeEventFilter(this);
    target->installEventFilter(this);
    setGeometry(target->rect());
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();  // stays over controls added later
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = kWidth / 2.0;
    QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    // White under blue: the ring shows on dark buttons and on light ones.
    const QPen outer(QColor(255, 255, 255, 230), kWidth + 2);
    const QPen inner(QColor(0, 102, 255), kWidth);
    painter.setBrush(Qt::NoBrush);
    if (owner->property("focusRingShape").toString() == "circle") {
        const double side = std::min(box.width(), box.height());
        const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        for (const QPen& pen : {outer, inner}) {
            painter.setPen(pen);
            painter.drawEllipse(circle);
        }
        return;
    }
    const QVariant given = owner->property("focusRingRadius");
    const double radius = given.isValid() ? given.toDouble() : 8.0;
    for (const QPen& pen : {outer, inner}) {
        painter.setPen(pen);
        painter.drawRoundedRect(box, radius, radius);
    }
}

}  // namespace vantro
