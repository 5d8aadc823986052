#include "Flows/Common/AppDialog.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/ScreenStack.h"

namespace vantro {

namespace {

constexpr int kSideMargin = 20;
constexpr int kMaxCardWidth = 340;
constexpr int kButtonHeight = 44;

const char* const kPrimaryStyle =
    "QPushButton { color: white; background: rgb(28, 28, 30); border: none;"
    " border-radius: 22px; padding: 0 12px; }"
    "QPushButton:pressed { background: rgb(58, 58, 60); }"
    "QPushButton:focus { border: 2px solid rgb(255, 59, 92); }";
const char* const kSecondaryStyle =
    "QPushButton { color: rgb(28, 28, 30); background: rgb(242, 242, 246); border: none;"
    " border-radius: 22px; padding: 0 12px; }"
    "QPushButton:pressed { background: rgb(229, 229, 234); }"
    "QPushButton:focus { border: 2px solid rgb(255, 59, 92); }";

QLabel* makeLabel(const QFont& font, const char* colour) {
    auto* label = new QLabel;
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return label;
}

}  // namespace

AppDialog::AppDialog(QWidget* over) : QWidget(over ? over->window() : nullptr) {
    setObjectName("appDialog");
    markPresentedScreen(this);
    Accessibility::setRole(this, QAccessible::Dialog);
    setFocusPolicy(Qt::StrongFocus);
    card_ = new QWidget(this);
    card_->setObjectName("appDialogCard");
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet("#appDialogCard { background: white; border-radius: 14px; }");
    layout_ = new QVBoxLayout(card_);
    layout_->setContentsMargins(20, 22, 20, 18);
    layout_->setSpacing(10);
    title_ = makeLabel(Fonts::gilroySemiBold(18), "rgb(28, 28, 30)");
    title_->setObjectName("appDialogTitle");
    text_ = makeLabel(Fonts::gilroyMedium(15), "rgb(99, 99, 102)");
    text_->setObjectName("appDialogText");
    title_->hide();
    text_->hide();
    layout_->addWidget(title_);
    layout_->addWidget(text_);
    layout_->addSpacing(4);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    hide();
}

void AppDialog::setTitle(const QString& title) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    setAccessibleName(title);
}

void AppDialog::setText(const QString& text) {
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    setAccessibleDescription(text);
}

void AppDialog::addContent(QWidget* content) {
    layout_->insertWidget(layout_->indexOf(text_) + 1, content);
}

QPushButton* AppDialog::addButton(const QString& text, Role role) {
    auto* button = new QPushButton(text);
    button->setFont(role == Role::primary ? Fonts::gilroySemiBold(17) : Fonts::gilroyMedium(17));
    button->setStyleSheet(role == Role::primary ? kPrimaryStyle : kSecondaryStyle);
    button->setMinimumHeight(kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("appDialogPrimary", role == Role::primary);
    connect(button, &QPushButton::clicked, this, [this, button] { finish(button); });
    layout_->addWidget(button);
    buttons_.append(button);
    return button;
}

void AppDialog::open() {
    focusBefore_ = QApplication::focusWidget();
    place();
    show();
    raise();
    auto first = std::find_if(buttons_.begin(), buttons_.end(), [](QPushButton* b) {
        return b->property("appDialogPrimary").toBool();
    });
    if (first != buttons_.end())
        (*first)->setFocus(Qt::OtherFocusReason);
    else if (!buttons_.isEmpty())
        buttons_.front()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void AppDialog::finish(QPushButton* button) {
    if (finished_)
        return;
    finished_ = true;
    hide();
    if (focusBefore_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
    emit finished(button);
    deleteLater();
}

int AppDialog::cardWidth() const {
    const int room = parentWidget() ? parentWidget()->width() : kMaxCardWidth + 2 * kSideMargin;
    return std::min(kMaxCardWidth, room - 2 * kSideMargin);
}

int AppDialog::contentWidth() const {
    const QMargins m = layout_->contentsMargins();
    return cardWidth() - m.left() - m.right();
}

void AppDialog::place() {
    const int width = cardWidth();
    card_->setFixedWidth(width);
    const int wanted = card_->heightForWidth(width) > 0 ? card_->heightForWidth(width)
                                                        : card_->sizeHint().height();
    // Without a screen to draw over (nothing to ask over), a window of its own.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    else
        resize(width + 2 * kSideMargin, wanted + 2 * kSideMargin);
    const int height = std::min(wanted, this->height() - 2 * kSideMargin);
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(cancel_);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (focused && buttons_.contains(focused)) {
            focused->click();
            return;
        }
        for (QPushButton* b : buttons_) {
            if (b->property("appDialogPrimary").toBool()) {
                b->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void AppDialog::mousePressEvent(QMouseEvent* event) {
    // The screens under it take no click while it asks.
    event->accept();
}

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

}  // namespace vantro
