/*
 * Feeds a PlayerObservers made-up clock readings and checks which reports come out. A report does
 * not run when the clock moves: it waits in a ManualMainQueue until runPending, so a test decides
 * what happens between queuing and running. The callbacks write to local variables, which the
 * assertions read after the queue has run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/ManualMainQueue.h"
#include "Media/PlayerObservers.h"

namespace vantro {
namespace {

MediaTime at(double seconds) {
    return MediaTime::makeWithSeconds(seconds, 600);
}

TEST(PlayerObservers, ReportsComeOncePerIntervalBoundaryTheClockCrosses) {
    ManualMainQueue queue;
    PlayerObservers observers;
    std::vector<double> reported;
    auto token = observers.addTimeObserver(
        at(0.25), queue, [&](MediaTime t) { reported.push_back(t.seconds()); }, 0.0);
    struct Step {
        enum Kind { clock, seek, play } kind;
        double seconds;
        bool reports;
    };
    const Step steps[] = {
        {Step::clock, 0.1, false},  {Step::clock, 0.25, true}, {Step::clock, 0.3, false},
        {Step::clock, 0.74, true},  // two boundaries at once: one report, the next at 0.75
        {Step::clock, 0.75, true},  {Step::seek, 1.1, true},  // a seek reports at once
        {Step::clock, 1.15, false}, {Step::clock, 1.25, true}, {Step::play, 2.0, false},
        {Step::clock, 2.1, false},  {Step::clock, 2.25, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        // Emptied so that the count below belongs to this step alone.
        reported.clear();
        if (step.kind == Step::clock)
            observers.clockAt(step.seconds, at(step.seconds));
        else if (step.kind == Step::seek)
            observers.seeked(at(step.seconds));
        else
            observers.playFrom(step.seconds);
        queue.runPending();
        EXPECT_EQ(reported.size(), step.reports ? 1u : 0u);
        // The size check above does not end the test, so an empty list must not be indexed here.
        if (step.reports && !reported.empty()) {
            EXPECT_DOUBLE_EQ(reported[0], at(step.seconds).seconds());
        }
    }
}

TEST(PlayerObservers, RemovingOneObserverEndsOnlyItsOwnReportsAlsoThoseQueued) {
    ManualMainQueue queue;
    PlayerObservers observers;
    int firstTimes = 0, secondTimes = 0, firstEnds = 0, secondEnds = 0;
    auto firstTime = observers.addTimeObserver(
        at(0.1), queue, [&](MediaTime) { ++firstTimes; }, 0.0);
    auto secondTime = observers.addTimeObserver(
        at(0.1), queue, [&](MediaTime) { ++secondTimes; }, 0.0);
    auto firstEnd = observers.addEndObserver([&] { ++firstEnds; });
    auto secondEnd = observers.addEndObserver([&] { ++secondEnds; });

    observers.clockAt(0.1, at(0.1));
    observers.postEndOfItem(queue);
    // Removed after their reports were queued: those reports must not run.
    observers.removeTimeObserver(firstTime);
    observers.removeEndObserver(secondEnd);
    queue.runPending();
    EXPECT_EQ(firstTimes, 0);
    EXPECT_EQ(secondTimes, 1);
    EXPECT_EQ(firstEnds, 1);
    EXPECT_EQ(secondEnds, 0);

    // A second round shows that a removal lasts and that the remaining observers go on counting,
    // from 1 to 2.
    observers.clockAt(0.2, at(0.2));
    observers.postEndOfItem(queue);
    queue.runPending();
    EXPECT_EQ(firstTimes, 0);
    EXPECT_EQ(secondTimes, 2);
    EXPECT_EQ(firstEnds, 2);
    EXPECT_EQ(secondEnds, 0);

    observers.endAll();
    observers.clockAt(0.3, at(0.3));
    observers.postEndOfItem(queue);
    queue.runPending();
    EXPECT_EQ(secondTimes, 2) << "nothing reports once all have ended";
    EXPECT_EQ(firstEnds, 2);
}

}  // namespace
}  // namespace vantro
