/*
 * Shows a timed note near the top of its parent and hides it when a single-shot timer ends.
 */
#include "Flows/RedactorScreen/Controller/MessageView.h"

#include "Flows/Common/Fonts.h"

namespace vantro {

namespace {
constexpr int kSideInset = 20;
constexpr int kTop = 95;
}  // namespace

MessageView::MessageView(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(Fonts::gilroyMedium(15));
    setStyleSheet(
        "color: white; background: rgba(28, 28, 30, 230); border-radius: 12px; padding: 12px;");
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void MessageView::showMessage(const QString& text, int durationMs) {
    setText(text);
    // Placed after the text is set, because the height depends on how the text wraps.
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a new note gets its full time.
    hideTimer_.start(durationMs);
}

void MessageView::place() {
    if (!parentWidget())
        return;
    // A parent 390 wide gives a note 350 wide. If no height for that width is available, the size
    // hint is used.
    const int width = parentWidget()->width() - 2 * kSideInset;
    const int height = heightForWidth(width);
    setGeometry(kSideInset, kTop, width, height > 0 ? height : sizeHint().height());
}

}  // namespace vantro
