#include <gtest/gtest.h>

#include <QTest>

#include "ControlsTestSupport.h"
#include "Core/RedactorMediator.h"
#include "Engine/UndoManager.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineClock.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrim.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrimHandle.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"

namespace vantro {
namespace {

// The bottom controls of a 390 × 844 screen in a window of their own, on a real session with a
// 2 s clip.
struct TrimStrip {
    TrimStrip() {
        KeyboardFocus::install();
        window.resize(390, 844);
        controls = new BottomControlsView(session.session->viewModel, &window);
        controls->setGeometry(0, 844 - 350, 390, 350);
        window.show();
        session.hub().haveAllViewsAdded = true;
        session.load(2.0);
        trim = controls->timeLine()->findChild<TimeLineTrim*>();
    }
    std::optional<TrimRange> kept() { return session.hub().trim.value(); }
    QWidget* strip() const { return controls->timeLine()->timeLineView(); }
    // Where a handle cuts (its outer edge), in the strip's coordinates.
    int edgeOf(TimeLineTrimHandle* h) const {
        const int x = h->mapTo(controls->timeLine(), QPoint(0, 0)).x() -
                      strip()->mapTo(controls->timeLine(), QPoint(0, 0)).x();
        return h->edge() == TimeLineTrimHandle::Edge::start ? x : x + h->width();
    }
    QString clock() const { return controls->findChild<TimeLineClock*>()->text(); }

    test::Session session;
    QWidget window;
    BottomControlsView* controls = nullptr;
    TimeLineTrim* trim = nullptr;
};

TEST(TrimHandles, KeysMoveEachEndByATenthAndNeverCloserThanHalfASecond) {
    TrimStrip t;
    ASSERT_NE(t.trim, nullptr);
    auto* start = t.trim->startHandle();
    auto* end = t.trim->endHandle();
    EXPECT_EQ(start->accessibleName(), "Start of the trim");
    EXPECT_EQ(end->accessibleName(), "End of the trim");
    struct Case {
        TimeLineTrimHandle* handle;
        Qt::Key key;
        int presses;
        std::optional<TrimRange> kept;
    };
    const Case cases[] = {
        {start, Qt::Key_Right, 5, TrimRange{0.5, 2.0}},
        {end, Qt::Key_Left, 3, TrimRange{0.5, 1.7}},
        {start, Qt::Key_End, 1, TrimRange{1.2, 1.7}},    // up to half a second before the end
        {start, Qt::Key_Right, 1, TrimRange{1.2, 1.7}},  // and no closer
        {end, Qt::Key_End, 1, TrimRange{1.2, 2.0}},
        {start, Qt::Key_Home, 1, std::nullopt},  // the whole video again
    };
    for (const Case& c : cases) {
        c.handle->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(c.handle, c.key);
        ASSERT_EQ(t.kept().has_value(), c.kept.has_value()) << "after key " << c.key;
        if (c.kept) {
            EXPECT_NEAR(t.kept()->startSeconds, c.kept->startSeconds, 1e-9) << c.key;
            EXPECT_NEAR(t.kept()->endSeconds, c.kept->endSeconds, 1e-9) << c.key;
        }
    }
}

TEST(TrimHandles, ADragSetsTheTrimOnReleaseAndUndoPutsTheHandlesBack) {
    TrimStrip t;
    auto* start = t.trim->startHandle();
    const int w = t.strip()->width();
    ASSERT_GT(w, 100);
    EXPECT_EQ(t.edgeOf(start), 0);
    EXPECT_EQ(t.clock(), "0:00.0 / 0:02.0");
    // Pressed at its middle and dragged 60 points right, then on past the end handle.
    const QPointF grip(start->width() / 2.0, start->height() / 2.0);
    test::mouse(start, QEvent::MouseButtonPress, grip);
    test::mouse(start, QEvent::MouseMove, grip + QPointF(60, 0));
    EXPECT_EQ(t.edgeOf(start), 60);
    EXPECT_FALSE(t.kept()) << "the trim waits for the release";
    test::mouse(start, QEvent::MouseMove, grip + QPointF(2 * w, 0));
    test::mouse(start, QEvent::MouseButtonRelease, grip + QPointF(2 * w, 0));
    ASSERT_TRUE(t.kept());
    EXPECT_NEAR(t.kept()->startSeconds, 1.5, 1e-9);
    EXPECT_NEAR(t.kept()->endSeconds, 2.0, 1e-9);
    EXPECT_NEAR(t.edgeOf(start), 0.75 * w, 1);
    EXPECT_EQ(t.clock(), "0:00.0 / 0:00.5");

    t.session.session->undoManager->undoSpeed();
    EXPECT_FALSE(t.kept());
    EXPECT_EQ(t.edgeOf(start), 0);
    EXPECT_EQ(t.clock(), "0:00.0 / 0:02.0");
    t.session.session->undoManager->redoSpeed();
    EXPECT_NEAR(t.edgeOf(start), 0.75 * w, 1);
}

}  // namespace
}  // namespace vantro
