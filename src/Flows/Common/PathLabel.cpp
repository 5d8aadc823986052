#include "Flows/Common/PathLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace vantro {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PathLabel::setPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    setAccessibleDescription(path);
    elide();
}

QSize PathLabel::sizeHint() const {
    const int frame = width() - contentsRect().width() + 2 * margin();
    return {fontMetrics().horizontalAdvance(path_) + frame, QLabel::sizeHint().height()};
}

QSize PathLabel::minimumSizeHint() const {
    const int frame = width() - contentsRect().width() + 2 * margin();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4 + frame,
            QLabel::minimumSizeHint().height()};
}

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void PathLabel::elide() {
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, room));
}

}  // namespace vantro
