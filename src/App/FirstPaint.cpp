#include "App/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vantro {

namespace {
constexpr int kLatestMs = 1000;
}  // namespace

FirstPaint::FirstPaint(std::function<void()> action) : action_(std::move(action)) {}

void FirstPaint::then(QWidget* topLevel, std::function<void()> action) {
    QWindow* window = topLevel ? topLevel->windowHandle() : nullptr;
    if (!window) {
        QTimer::singleShot(0, std::move(action));
        return;
    }
    auto* hook = new FirstPaint(std::move(action));
    hook->setParent(window);
    window->installEventFilter(hook);
    QTimer::singleShot(kLatestMs, hook, [hook] { hook->run(); });
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    // The exposure is handled (the window painted and flushed) before a queued call runs.
    if (!queued_ && event->type() == QEvent::Expose && window && window->isExposed()) {
        queued_ = true;
        QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
}

void FirstPaint::run() {
    if (!action_)
        return;
    auto action = std::move(action_);
    action_ = nullptr;
    deleteLater();
    action();
}

}  // namespace vantro
