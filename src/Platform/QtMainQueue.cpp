/*
 * Queues work to the thread of the Qt application object, so it runs from the event loop and not
 * inside the call, even on that thread; without an application, or with empty work, nothing is
 * queued.
 */
#include "Platform/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <cmath>

namespace vantro {

void QtMainQueue::async(Work work) {
    auto* app = QCoreApplication::instance();
    if (!app || !work)
        return;
    QMetaObject::invokeMethod(
        app, [w = std::move(work)] { w(); }, Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(double delaySeconds, Work work) {
    auto* app = QCoreApplication::instance();
    if (!app || !work)
        return;
    // 0.25 seconds becomes 250 ms; zero and negative delays become 0.
    int ms = delaySeconds > 0 ? static_cast<int>(std::lround(delaySeconds * 1000)) : 0;
    // The timer must be started on the main thread: hop there first.
    QMetaObject::invokeMethod(
        app,
        [ms, app, w = std::move(work)]() mutable { QTimer::singleShot(ms, app, std::move(w)); },
        Qt::QueuedConnection);
}

}  // namespace vantro
