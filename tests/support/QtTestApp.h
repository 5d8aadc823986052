#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

#include "Core/MainQueue.h"
#include "Platform/QtMainQueue.h"

namespace vantro::test {

// The one QApplication of a widget test process (offscreen platform), with the Qt event-loop main
// queue installed.
inline QApplication& qtTestApp() {
    static int argc = 1;
    static char name[] = "vantro-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()
                                       ? QByteArray("offscreen")
                                       : qgetenv("QT_QPA_PLATFORM"));
        auto* created = new QApplication(argc, argv);
        setMainQueue(std::make_shared<QtMainQueue>());
        return created;
    }();
    return *app;
}

// Runs the event loop until CONDITION holds or TIMEOUTMS pass; returns whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    qtTestApp();
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for MS milliseconds (for animations and delays whose end is the point).
inline void spinFor(int ms) {
    qtTestApp();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace vantro::test
