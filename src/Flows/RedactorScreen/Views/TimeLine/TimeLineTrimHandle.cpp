#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrimHandle.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <limits>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/Colors.h"

namespace vantro {

TimeLineTrimHandle::TimeLineTrimHandle(Edge edge, Moves moves, QWidget* parent)
    : QWidget(parent), edge_(edge), moves_(std::move(moves)) {
    const bool start = edge == Edge::start;
    setObjectName(start ? "trimStartHandle" : "trimEndHandle");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    setProperty("focusRingRadius", 4);
    Accessibility::setRole(this, QAccessible::Slider,
                           start ? tr("Start of the trim") : tr("End of the trim"));
    setAccessibleDescription(
        start ? tr("Drag it, or press Left and Right, to cut the beginning of the video")
              : tr("Drag it, or press Left and Right, to cut the end of the video"));
    setToolTip(start ? tr("Drag to cut the beginning") : tr("Drag to cut the end"));
}

double TimeLineTrimHandle::cutEdge() const {
    return (edge_ == Edge::start ? x() : x() + width()) - stripX_;
}

void TimeLineTrimHandle::announceValue() {
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleValueChangeEvent change(this, value());
        QAccessible::updateAccessibility(&change);
    }
}

void TimeLineTrimHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Rounded on the outer side only, so the handle reads as a bracket around what is kept.
    const double r = 5;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    const QRectF square = edge_ == Edge::start ? box.adjusted(box.width() / 2, 0, 0, 0)
                                               : box.adjusted(0, 0, -box.width() / 2, 0);
    path.addRect(square);
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path.simplified(), isDragging() ? rgb255(255, 214, 10) : rgb255(255, 204, 0));
    // The grip: two short dark lines in the middle.
    p.setPen(QPen(rgb255(40, 38, 56, 0.75), 1.5, Qt::SolidLine, Qt::RoundCap));
    const double cx = box.center().x(), cy = box.center().y();
    for (double dx : {-2.0, 2.0})
        p.drawLine(QPointF(cx + dx, cy - 6), QPointF(cx + dx, cy + 6));
}

void TimeLineTrimHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    const double pointer = event->position().x() + x() - stripX_;
    grabOffset_ = cutEdge() - pointer;
    update();
}

void TimeLineTrimHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const double pointer = event->position().x() + x() - stripX_;
    if (moves_.dragged)
        moves_.dragged(pointer + grabOffset_);
}

void TimeLineTrimHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    update();
    if (moves_.released)
        moves_.released();
}

void TimeLineTrimHandle::keyPressEvent(QKeyEvent* event) {
    const double far = std::numeric_limits<double>::infinity();
    double seconds = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            seconds = -kKeyStepSeconds;
            break;
        case Qt::Key_Right:
            seconds = kKeyStepSeconds;
            break;
        case Qt::Key_Home:
            seconds = -far;
            break;
        case Qt::Key_End:
            seconds = far;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if (moves_.stepped)
        moves_.stepped(seconds);
}

}  // namespace vantro
