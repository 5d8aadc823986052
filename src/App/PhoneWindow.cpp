#include "App/PhoneWindow.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>

#include "App/WindowFrame.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Platform/MainScreen.h"

namespace vantro {

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Vantro");
    KeyboardFocus::install();
    const QSize size(static_cast<int>(MainScreen::width()), static_cast<int>(MainScreen::height()));
    setFixedSize(size);
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

WindowFrame* PhoneWindow::placeInFrame() {
    if (!frame_ && !parentWidget()) {
        frame_ = new WindowFrame(this);
        frame_->setCloseRequest([this] { return closing_ || close(); });
    }
    return frame_;
}

PhoneWindow::~PhoneWindow() {
    if (frame_) {
        closing_ = true;
        hide();
        frame_->release();
        delete frame_;
    }
}

void PhoneWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible && frame_ && !frame_->isVisible() && !closing_)
        frame_->openAt(preferredScale_);
}

void PhoneWindow::setRootViewController(QWidget* root) {
    root_ = root;
    root->setParent(this);
    root->setGeometry(rect());
    // setParent hides a widget, so the root has to be shown again.
    root->show();
}

void PhoneWindow::present(QWidget* screen, std::function<void()> completion) {
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->raise();
    // The presentation ends on the next turn of the event loop, as the view comes on screen.
    QPointer<QWidget> presented(screen);
    QTimer::singleShot(0, this, [presented, completion = std::move(completion)] {
        if (presented && completion)
            completion();
    });
}

void PhoneWindow::resizeEvent(QResizeEvent*) {
    for (QObject* child : children()) {
        // Dialogs are children as well, but windows of their own, and keep their geometry.
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            w->setGeometry(rect());
    }
}

void PhoneWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange && frame_)
        frame_->setWindowTitle(windowTitle());
    QWidget::changeEvent(event);
}

bool PhoneWindow::focusNextPrevChild(bool next) {
    return KeyboardFocus::focusNext(this, next);
}

void PhoneWindow::closeEvent(QCloseEvent* event) {
    if (closeHandler_ && !closeHandler_()) {
        event->ignore();
        return;
    }
    event->accept();
    if (frame_ && !closing_) {
        closing_ = true;
        frame_->close();
    }
}

}  // namespace vantro
