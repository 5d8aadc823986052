/*
 * Checks the starting state and signalling habits of RedactorMediator, the raw values of ToolType,
 * and the manual queue that lets tests run delayed work without waiting. The mediator's fields are
 * observables: a test binds to one under a local owner, assigns to it, and looks at what the
 * callback received. The queue test moves time forward by hand and checks which work has run after
 * each step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ManualMainQueue.h"
#include "Core/RedactorMediator.h"

namespace vantro {
namespace {

TEST(RedactorMediator, StartsWithTheInitialValues) {
    RedactorMediator hub;
    EXPECT_EQ(hub.videoAsset.value(), nullptr);
    EXPECT_FALSE(hub.isSaved.value().has_value());
    EXPECT_FALSE(hub.isNeedToBack.value());
    EXPECT_FALSE(hub.isPlaying.value());
    EXPECT_EQ(hub.savingProgress.value(), 0.0);
    EXPECT_EQ(hub.needUpdatePlayerItem.value(), nullptr);
    EXPECT_FALSE(hub.startSpeedApplying.value().has_value());
    EXPECT_FALSE(hub.endSpeedApplying.value().has_value());
    EXPECT_FALSE(hub.startColorTimeLine.value().has_value());
    EXPECT_EQ(hub.needUndoSpeedToState.value(), nullptr);
    EXPECT_EQ(hub.needUndoEffectToState.value(), nullptr);
    EXPECT_FALSE(hub.isSpeedUndoEnabled.value());
    EXPECT_FALSE(hub.isEffectUndoEnabled.value());
    EXPECT_FALSE(hub.isNeedToSaveColors.value().has_value());
    EXPECT_FALSE(hub.haveAllViewsAdded.value());
    EXPECT_EQ(hub.currentTabItem.value(), ToolType::speed);
    EXPECT_EQ(hub.effectApplying.value(), nullptr);
    EXPECT_FALSE(hub.openChooseMusic.value());
    EXPECT_FALSE(hub.isNeedToOpenRhotoLibrary.value());
    EXPECT_FALSE(hub.isSpinnerAnimating.value());
}

TEST(RedactorMediator, InitialNewBindingOnTheTabYieldsSpeedAtOnce) {
    RedactorMediator hub;
    // The pointee is irrelevant; the shared_ptr only serves as the owner whose life keeps the
    // binding active.
    auto view = std::make_shared<int>(0);
    std::vector<ToolType> seen;
    hub.currentTabItem.bind(view, true, {kInitial, kNew},
                            [&](const ToolType& t, ObservableOptions) { seen.push_back(t); });
    hub.currentTabItem = ToolType::music;
    EXPECT_EQ(seen, (std::vector<ToolType>{ToolType::speed, ToolType::music}));
}

TEST(RedactorMediator, RequestsAreNeverResetSoEachTrueIsOneRequest) {
    RedactorMediator hub;
    auto screen = std::make_shared<int>(0);
    int requests = 0;
    // Setting true twice gives two requests because equal values notify as well. The field still
    // reads true afterwards, so a listener must count notifications and not wait for a change of
    // value. Adding kInitial here would replay an old request to a late subscriber.
    hub.openChooseMusic.bind(screen, true, {kNew}, [&](const bool& v, ObservableOptions) {
        if (v)
            ++requests;
    });
    hub.openChooseMusic = true;
    hub.openChooseMusic = true;
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(hub.openChooseMusic.value());
}

TEST(RedactorMediator, IsSavedTellsNoneFromFalse) {
    RedactorMediator hub;
    auto o = std::make_shared<int>(0);
    std::vector<std::string> states;
    hub.isSaved.bind(o, true, {kInitial, kNew},
                     [&](const std::optional<bool>& v, ObservableOptions) {
                         // Testing `!v` asks whether a value is present, not whether it is false;
                         // `*v` is read only after that. An assigned false therefore logs "false",
                         // while nullopt logs "none".
                         states.push_back(!v ? "none" : (*v ? "true" : "false"));
                     });
    hub.isSaved = false;
    hub.isSaved = true;
    hub.isSaved = std::nullopt;
    EXPECT_EQ(states, (std::vector<std::string>{"none", "false", "true", "none"}));
}

TEST(ToolType, RawValues) {
    EXPECT_EQ(toolTypeFromRaw(0), ToolType::speed);
    EXPECT_EQ(toolTypeFromRaw(1), ToolType::effect);
    EXPECT_EQ(toolTypeFromRaw(2), ToolType::music);
    // Values on either side of the range 0 to 2 give an empty optional, not a nearby tool.
    EXPECT_FALSE(toolTypeFromRaw(3).has_value());
    EXPECT_FALSE(toolTypeFromRaw(-1).has_value());
}

TEST(ManualMainQueue, RunsInDueOrderOnAVirtualClock) {
    ManualMainQueue q;
    std::vector<std::string> log;
    // The longer delay is posted first, so the later checks show that due time, not posting order,
    // decides.
    q.asyncAfter(0.9, [&] { log.push_back("help overlay"); });
    q.asyncAfter(0.2, [&] { log.push_back("reveal"); });
    q.async([&] {
        log.push_back("now");
        q.async([&] { log.push_back("queued while running"); });
    });
    // The count is 2 because work posted by a running item is run in the same call. The delayed
    // items stay, since the clock is still at 0.
    EXPECT_EQ(q.runPending(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "queued while running"}));
    q.advance(0.5);
    EXPECT_EQ(log.back(), "reveal");
    EXPECT_EQ(q.pendingCount(), 1u);
    // The clock moves from 0.5 to 0.9, which reaches the overlay's due time exactly; work due at
    // the new time runs as well.
    q.advance(0.4);
    EXPECT_EQ(log.back(), "help overlay");
    EXPECT_DOUBLE_EQ(q.now(), 0.9);
}

}  // namespace
}  // namespace vantro
