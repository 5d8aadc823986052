#pragma once

// A real editing session (hub, undo, slices, playback, compositor, view model) over a generated
// clip, for driving the bottom controls with synthesized pointer events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/PlayersManager.h"
#include "Engine/UndoManager.h"
#include "Media/Asset.h"
#include "Platform/Haptics.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro::test {

// Counts the taps the dial plays.
class CountingHaptics final : public Haptics {
  public:
    std::unique_ptr<ImpactFeedbackGenerator> makeLightImpact() override {
        struct Tap final : ImpactFeedbackGenerator {
            explicit Tap(std::atomic<int>& n) : n(n) {}
            void impactOccurred() override { ++n; }
            std::atomic<int>& n;
        };
        return std::make_unique<Tap>(taps);
    }
    std::atomic<int> taps{0};
};

class Session {
  public:
    Session() {
        qtTestApp();
        session = std::make_unique<EditingSession>();
    }
    RedactorMediator& hub() { return *session->redactorMediator; }
    // Loads a generated clip of SECONDS (small, silent unless asked).
    std::shared_ptr<Asset> load(double seconds = 2.0) {
        testing::ClipOptions clip;
        clip.seconds = seconds;
        clip.audio = false;
        clip.width = 320;
        clip.height = 180;
        auto path = testing::makeClip(dir, "clip" + std::to_string(++clips), clip);
        auto asset = Asset::assetWithURL(path);
        EXPECT_TRUE(asset && !asset->error());
        hub().videoAsset = asset;
        return asset;
    }

    testing::TempDir dir;
    std::unique_ptr<EditingSession> session;
    int clips = 0;
};

// A left-button pointer event delivered to WIDGET as the window system would after hit-testing.
inline void mouse(QWidget* widget, QEvent::Type type, QPointF point) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
// A key pressed and let go on WIDGET (or only pressed / only let go).
inline void keyEvent(QWidget* widget, QEvent::Type type, int key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(widget, &event);
}
inline void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    keyEvent(widget, QEvent::KeyPress, key, modifiers);
    keyEvent(widget, QEvent::KeyRelease, key, modifiers);
}

inline void press(QWidget* w, QPointF p) {
    mouse(w, QEvent::MouseButtonPress, p);
}
inline void move(QWidget* w, QPointF p) {
    mouse(w, QEvent::MouseMove, p);
}
inline void release(QWidget* w, QPointF p) {
    mouse(w, QEvent::MouseButtonRelease, p);
}

// Holds the left button on WIDGET at POINT for MS milliseconds of event loop, then lets go at
// RELEASEAT (the same point when not given).
inline void holdMouse(QWidget* widget, QPointF point, int ms,
                      std::optional<QPointF> releaseAt = {}) {
    press(widget, point);
    spinFor(ms);
    release(widget, releaseAt.value_or(point));
}

// Presses on WIDGET at POINT, waits (event loop running) until the hold has taken effect, then
// lets go; false when it never did.
inline bool holdUntil(QWidget* widget, QPointF point, const std::function<bool()>& held,
                      int timeoutMs = 3000) {
    press(widget, point);
    const bool ok = waitUntil(held, timeoutMs);
    release(widget, point);
    return ok;
}

// The point of a circular track of a square widget of side SIDE at slider value V.
inline QPoint dialPoint(double side, double v) {
    const double a = std::numbers::pi + (-20.0 + 220.0 * v) * std::numbers::pi / 180.0;
    const double r = side / 2 - 12;
    return QPoint(static_cast<int>(std::lround(side / 2 + r * std::cos(a))),
                  static_cast<int>(std::lround(side / 2 + r * std::sin(a))));
}

}  // namespace vantro::test
