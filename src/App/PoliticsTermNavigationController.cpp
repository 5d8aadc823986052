#include "App/PoliticsTermNavigationController.h"

#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>

#include "Flows/Common/Fonts.h"
#include "Flows/Common/ScreenStack.h"

namespace vantro {

PoliticsTermNavigationController::PoliticsTermNavigationController(QWidget* root)
    : QWidget(nullptr), root_(root) {
    setObjectName("PoliticsTermNavigationController");
    markPresentedScreen(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    bar_ = new QWidget(this);
    bar_->setObjectName("navigationBar");
    bar_->setAttribute(Qt::WA_StyledBackground);
    bar_->setStyleSheet(
        "#navigationBar { background-color: rgb(248, 248, 248); "
        "border-bottom: 1px solid rgb(222, 222, 226); }");
    title_ = new QLabel(bar_);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(Fonts::gilroySemiBold(17));
    title_->setStyleSheet("color: rgb(0, 0, 0); background: transparent;");
    done_ = new QPushButton(bar_);
    done_->setFlat(true);
    done_->setCursor(Qt::PointingHandCursor);
    done_->setFont(Fonts::gilroySemiBold(17));
    done_->setStyleSheet(
        "QPushButton { color: rgb(0, 122, 255); border: none; "
        "background: transparent; text-align: left; }");
    done_->hide();
    connect(done_, &QPushButton::clicked, this, [this] {
        if (doneAction_)
            doneAction_();
    });
    // Esc closes the page as Done does, wherever the focus is inside it (the page itself too).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (doneAction_)
            doneAction_();
        else
            dismiss(true);
    });
    root_->setParent(this);
    connect(root_, &QWidget::windowTitleChanged, this, [this] { showTitle(); });
    bar_->hide();
}

void PoliticsTermNavigationController::setNavigationBarHidden(bool hidden) {
    // Kept as a flag of its own because layOut works from it and not from the bar's visibility.
    barHidden_ = hidden;
    bar_->setVisible(!hidden);
    layOut();
}

void PoliticsTermNavigationController::setLeftBarButton(const QString& title,
                                                        std::function<void()> action) {
    done_->setText(title);
    done_->setAccessibleName(title);
    doneAction_ = std::move(action);
    done_->show();
    layOut();
}

void PoliticsTermNavigationController::layOut() {
    const int barHeight = barHidden_ ? 0 : kBarHeight;
    bar_->setGeometry(0, 0, width(), kBarHeight);
    // Done as wide as its word, the title centred in what is left between it and its mirror.
    const int doneWidth = done_->fontMetrics().horizontalAdvance(done_->text()) + 12;
    done_->setGeometry(16, 0, doneWidth, kBarHeight);
    const int side = 16 + doneWidth + 4;
    title_->setGeometry(side, 0, qMax(0, width() - 2 * side), kBarHeight);
    showTitle();
    root_->setGeometry(0, barHeight, width(), qMax(0, height() - barHeight));
}

void PoliticsTermNavigationController::showTitle() {
    // A page's title can be of any length: what does not fit between the buttons is left out at
    // its end, and the whole title is the tooltip.
    const QString title = root_->windowTitle();
    title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, title_->width()));
    title_->setToolTip(title_->text() == title ? QString() : title);
}

void PoliticsTermNavigationController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void PoliticsTermNavigationController::presentOver(QWidget* presenter, bool animated) {
    QWidget* window = presenter ? presenter->window() : nullptr;
    if (!window)
        return;
    setParent(window);
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
    show();
    root_->show();
    // The keyboard works the page on top, not the screen underneath.
    if (done_->isVisible())
        done_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    if (!animated)
        return;
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kAnimationMs);
    slide->setStartValue(QPoint(0, window->height()));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    move(0, window->height());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PoliticsTermNavigationController::dismiss(bool animated) {
    // A second call during the slide is ignored, so dismissed is emitted once.
    if (dismissing_)
        return;
    dismissing_ = true;
    // Deletion is deferred to the event loop, so slots connected to dismissed can still use the
    // controller.
    auto finish = [this] {
        hide();  // the root's hide event takes the bar away first
        emit dismissed();
        deleteLater();
    };
    // The slide needs a parent to move out of; without one, or as a window of its own, the
    // controller finishes at once.
    if (!animated || !parentWidget() || isWindow()) {
        finish();
        return;
    }
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kAnimationMs);
    slide->setStartValue(pos());
    slide->setEndValue(QPoint(0, parentWidget()->height()));
    slide->setEasingCurve(QEasingCurve::InCubic);
    connect(slide, &QPropertyAnimation::finished, this, finish);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool PoliticsTermNavigationController::eventFilter(QObject* watched, QEvent* event) {
    // Resizes are ignored during the dismissal, as setting the full rectangle would pull the
    // controller back up in mid-slide. The event is only observed and still reaches the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !dismissing_)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantro
