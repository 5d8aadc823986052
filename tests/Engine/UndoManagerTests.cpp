#include <gtest/gtest.h>

#include <functional>

#include "Core/RedactorMediator.h"
#include "Effects/NoneEffect.h"
#include "Engine/EffectStatePlayerImpl.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "EngineTestSupport.h"

namespace vantro {
namespace {

std::vector<Color> colors(size_t n, Color c = Color::clear()) {
    return std::vector<Color>(n, c);
}

TEST(StateRecorder, CompletesWhenTheLastPartArrivesAndResets) {
    auto hub = std::make_shared<RedactorMediator>();
    auto undo = UndoManager::make(hub);
    auto& rec = *undo->speedStatePlayer();
    const Color red = Color::fromRGB255(255, 0, 0, 0.5f);
    rec.setTimeLineSegmentColors(colors(3, red));
    // Only the colours are present, so this attempt must neither create a snapshot nor discard
    // them.
    rec.tryToCreateState();
    EXPECT_TRUE(undo->speedStates().empty());
    // The effects may be null here because this recorder's snapshot is checked for speeds alone.
    rec.setSegments({{0.5, nullptr}, {1.0, nullptr}, {2.0, nullptr}});
    EXPECT_TRUE(undo->speedStates().empty());
    rec.setSliderRelativePosition(0.25);
    // Whether the setter or this call completes the state, exactly one snapshot may result.
    rec.tryToCreateState();
    ASSERT_EQ(undo->speedStates().size(), 1u);
    const auto& state = *undo->speedStates()[0];
    EXPECT_EQ(state.sliderRelativePosition, 0.25);
    EXPECT_EQ(state.speeds, (std::vector<double>{0.5, 1.0, 2.0}));
    EXPECT_EQ(state.timeLineSegmentColors, colors(3, red));
    EXPECT_FALSE(rec.sliderRelativePosition().has_value());
    EXPECT_FALSE(rec.speeds().has_value());
    EXPECT_FALSE(rec.timeLineSegmentColors().has_value());
    // The parts were used up, so another attempt has nothing to build from and the history keeps
    // its size.
    rec.tryToCreateState();
    EXPECT_EQ(undo->speedStates().size(), 1u);
}

TEST(StateRecorder, WithoutAReceiverStillUsesThePartsOnce) {
    EffectStatePlayerImpl rec;
    rec.setSliderRelativePosition(0.0);
    rec.setTimeLineSegmentColors(colors(1));
    // The last setter completes the state without a call to tryToCreateState. Nobody takes the
    // snapshot, yet the parts are cleared, so they cannot leak into the next one.
    rec.setSegments({{1.0, nullptr}});
    EXPECT_FALSE(rec.effects().has_value());
    EXPECT_FALSE(rec.sliderRelativePosition().has_value());
}

// A session of hub, undo manager and slices in construction order, with the timeline's colour
// hand-over done by the test.
struct Session {
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<UndoManager> undo = UndoManager::make(hub);
    std::shared_ptr<SegmentManagerImpl> segments = SegmentManagerImpl::make(hub, undo);

    Session() {
        hub->videoAsset = testing::makeFakeAsset(1.0);
        handColors();
    }
    void handColors() {
        undo->speedStatePlayer()->setTimeLineSegmentColors(colors(10));
        undo->speedStatePlayer()->tryToCreateState();
        undo->effectStatePlayer()->setTimeLineSegmentColors(colors(10));
        undo->effectStatePlayer()->tryToCreateState();
    }
    void speedStroke(double press, double release, double v) {
        segments->startApplyingSpeed(press, v);
        segments->endApplyingSpeed(v, release);
        auto& rec = *undo->speedStatePlayer();
        rec.setSegments(segments->currentSegments()->slices());
        rec.setSliderRelativePosition(release);
        rec.tryToCreateState();
        rec.setTimeLineSegmentColors(colors(10, Color::fromRGB255(0, 0, 255, 0.5f)));
        rec.tryToCreateState();
    }
    void effectStroke(double press, double release, const std::shared_ptr<EffectType>& effect) {
        segments->startApplyingEffect(effect, press);
        segments->endApplyingEffect(effect, release);
        auto& rec = *undo->effectStatePlayer();
        rec.setSegments(segments->currentSegments()->slices());
        rec.setSliderRelativePosition(release);
        rec.tryToCreateState();
        rec.setTimeLineSegmentColors(colors(10, Color::fromRGB255(255, 0, 0, 0.5f)));
        rec.tryToCreateState();
    }
};

TEST(UndoManager, ALoadedVideoGivesOneSnapshotPerHistoryAndNoUndo) {
    Session s;
    ASSERT_EQ(s.undo->speedStates().size(), 1u);
    ASSERT_EQ(s.undo->effectStates().size(), 1u);
    EXPECT_EQ(s.undo->speedStates()[0]->speeds, std::vector<double>(10, 1.0));
    EXPECT_EQ(s.undo->speedStates()[0]->sliderRelativePosition, 0.0);
    EXPECT_FALSE(s.hub->isSpeedUndoEnabled.value());
    EXPECT_FALSE(s.hub->isEffectUndoEnabled.value());
    // With only the loaded state in the history there is nothing to go back to, so the entry stays
    // and nothing is published.
    s.undo->undoSpeed();
    EXPECT_EQ(s.undo->speedStates().size(), 1u);
    EXPECT_EQ(s.hub->needUndoSpeedToState.value(), nullptr);
}

// The history grows from the loaded state to three entries. The first undo drops the 2.0 stroke
// and publishes the one released at 0.4; the second publishes the loaded state and switches undo
// off.
TEST(UndoManager, TwoStrokesAndTwoUndosReturnToTheStart) {
    Session s;
    std::vector<bool> enabled;
    Lifetime watcher;
    // Bound after loading, and the final check expects no entry for the value held at binding, so
    // the list holds changes from the two strokes and two undos alone.
    s.hub->isSpeedUndoEnabled.bind(watcher, true, {kNew},
                                   [&](bool v, auto) { enabled.push_back(v); });
    s.speedStroke(0.2, 0.4, 0.5);
    s.speedStroke(0.6, 0.8, 2.0);
    EXPECT_TRUE(s.hub->isSpeedUndoEnabled.value());
    s.undo->undoSpeed();
    ASSERT_NE(s.hub->needUndoSpeedToState.value(), nullptr);
    EXPECT_EQ(s.hub->needUndoSpeedToState.value()->sliderRelativePosition, 0.4);
    EXPECT_TRUE(s.hub->isSpeedUndoEnabled.value());
    s.undo->undoSpeed();
    EXPECT_EQ(s.hub->needUndoSpeedToState.value()->speeds, std::vector<double>(10, 1.0));
    EXPECT_FALSE(s.hub->isSpeedUndoEnabled.value());
    // Compared by pointer below: a further undo must not publish another state.
    auto before = s.hub->needUndoSpeedToState.value();
    s.undo->undoSpeed();
    EXPECT_EQ(s.hub->needUndoSpeedToState.value(), before);
    // Flags are assigned on every push and pop, also when unchanged.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false}));
}

TEST(UndoManager, HistoriesAreIndependent) {
    Session s;
    s.speedStroke(0.0, 0.5, 0.5);
    auto effect = std::make_shared<NoneEffect>(320, 180);
    // Position 0.5 of ten slices is index 5, the slice examined after the undo.
    s.segments->startApplyingEffect(effect, 0.5);
    s.segments->endApplyingEffect(effect, 0.9);
    auto& rec = *s.undo->effectStatePlayer();
    rec.setSegments(s.segments->currentSegments()->slices());
    rec.setSliderRelativePosition(0.9);
    rec.tryToCreateState();
    rec.setTimeLineSegmentColors(colors(10));
    rec.tryToCreateState();
    EXPECT_TRUE(s.hub->isEffectUndoEnabled.value());
    s.undo->undoEffect();
    ASSERT_NE(s.hub->needUndoEffectToState.value(), nullptr);
    EXPECT_EQ(s.undo->speedStates().size(), 2u);
    EXPECT_TRUE(s.hub->isSpeedUndoEnabled.value());
    // The speed side must stay silent: its two snapshots remain, and no speed state was ever
    // published.
    EXPECT_EQ(s.hub->needUndoSpeedToState.value(), nullptr);
    EXPECT_NE(s.hub->needUndoEffectToState.value()->effects[5], effect);
}

TEST(UndoManager, RemovingTheVideoEmptiesBothHistories) {
    Session s;
    s.speedStroke(0.0, 0.5, 0.5);
    std::vector<bool> speedFlags, effectFlags;
    Lifetime watcher;
    // Bound after the stroke, so only the removal is recorded. Each flag must be assigned false
    // once, not once per dropped snapshot.
    s.hub->isSpeedUndoEnabled.bind(watcher, true, {kNew},
                                   [&](bool v, auto) { speedFlags.push_back(v); });
    s.hub->isEffectUndoEnabled.bind(watcher, true, {kNew},
                                    [&](bool v, auto) { effectFlags.push_back(v); });
    s.hub->videoAsset = nullptr;
    EXPECT_TRUE(s.undo->speedStates().empty());
    EXPECT_TRUE(s.undo->effectStates().empty());
    EXPECT_EQ(speedFlags, std::vector<bool>{false});
    EXPECT_EQ(effectFlags, std::vector<bool>{false});
}

// One tool's view of the manager, so both histories run through the same cases.
struct ToolCase {
    const char* name;
    std::function<void(Session&, int)> stroke;  // the n-th stroke of the case, n from 0
    std::function<void(Session&)> undo, redo;
    std::function<size_t(Session&)> states, redoStates;
    std::function<bool(Session&)> redoEnabled;
    std::function<double(Session&)> restoredPosition;  // of the snapshot last published
    std::function<size_t(Session&)> otherStates;
};

std::vector<ToolCase> toolCases() {
    return {
        {"speed", [](Session& s, int n) { s.speedStroke(0.1 * n, 0.1 * n + 0.2, 0.5 + n); },
         [](Session& s) { s.undo->undoSpeed(); }, [](Session& s) { s.undo->redoSpeed(); },
         [](Session& s) { return s.undo->speedStates().size(); },
         [](Session& s) { return s.undo->speedRedoStates().size(); },
         [](Session& s) { return s.hub->isSpeedRedoEnabled.value(); },
         [](Session& s) { return s.hub->needUndoSpeedToState.value()->sliderRelativePosition; },
         [](Session& s) { return s.undo->effectStates().size(); }},
        {"effect",
         [](Session& s, int n) {
             s.effectStroke(0.1 * n, 0.1 * n + 0.2, std::make_shared<NoneEffect>(320, 180));
         },
         [](Session& s) { s.undo->undoEffect(); }, [](Session& s) { s.undo->redoEffect(); },
         [](Session& s) { return s.undo->effectStates().size(); },
         [](Session& s) { return s.undo->effectRedoStates().size(); },
         [](Session& s) { return s.hub->isEffectRedoEnabled.value(); },
         [](Session& s) { return s.hub->needUndoEffectToState.value()->sliderRelativePosition; },
         [](Session& s) { return s.undo->speedStates().size(); }},
    };
}

TEST(UndoManager, RedoBringsBackEachUndoneSnapshotInTurnPerTool) {
    for (const auto& tool : toolCases()) {
        SCOPED_TRACE(tool.name);
        Session s;
        tool.stroke(s, 0);
        tool.stroke(s, 1);
        EXPECT_FALSE(tool.redoEnabled(s));
        tool.redo(s);  // nothing undone yet: nothing to redo
        EXPECT_EQ(tool.states(s), 3u);
        tool.undo(s);
        tool.undo(s);
        EXPECT_EQ(tool.states(s), 1u);
        EXPECT_EQ(tool.redoStates(s), 2u);
        EXPECT_TRUE(tool.redoEnabled(s));
        EXPECT_DOUBLE_EQ(tool.restoredPosition(s), 0.0);
        tool.redo(s);
        EXPECT_DOUBLE_EQ(tool.restoredPosition(s), 0.2);  // the first stroke's release
        tool.redo(s);
        EXPECT_DOUBLE_EQ(tool.restoredPosition(s), 0.3);
        EXPECT_EQ(tool.states(s), 3u);
        EXPECT_FALSE(tool.redoEnabled(s));
        tool.redo(s);
        EXPECT_EQ(tool.states(s), 3u);
        EXPECT_EQ(tool.otherStates(s), 1u);  // the other history never moved
    }
}

TEST(UndoManager, ANewStrokeClearsOnlyItsOwnToolsRedo) {
    auto cases = toolCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& tool = cases[i];
        const auto& other = cases[1 - i];
        SCOPED_TRACE(tool.name);
        Session s;
        tool.stroke(s, 0);
        other.stroke(s, 0);
        tool.undo(s);
        other.undo(s);
        ASSERT_TRUE(tool.redoEnabled(s));
        tool.stroke(s, 2);
        EXPECT_FALSE(tool.redoEnabled(s));
        EXPECT_EQ(tool.redoStates(s), 0u);
        EXPECT_TRUE(other.redoEnabled(s));
        tool.redo(s);
        EXPECT_EQ(tool.states(s), 2u);
        EXPECT_DOUBLE_EQ(tool.restoredPosition(s), 0.0);  // still the undo's snapshot
    }
}

TEST(UndoManager, RemovingTheVideoEmptiesBothRedoStacks) {
    Session s;
    s.speedStroke(0.0, 0.5, 0.5);
    s.undo->undoSpeed();
    ASSERT_TRUE(s.hub->isSpeedRedoEnabled.value());
    s.hub->videoAsset = nullptr;
    EXPECT_TRUE(s.undo->speedRedoStates().empty());
    EXPECT_FALSE(s.hub->isSpeedRedoEnabled.value());
    s.undo->redoSpeed();
    EXPECT_TRUE(s.undo->speedStates().empty());
}

TEST(UndoManager, ADeadManagerIgnoresSnapshots) {
    auto hub = std::make_shared<RedactorMediator>();
    auto undo = UndoManager::make(hub);
    // Fetched before the reset, since undo is null afterwards.
    auto recorder = undo->speedStatePlayer();
    undo.reset();
    recorder->setSliderRelativePosition(0.0);
    recorder->setTimeLineSegmentColors(colors(1));
    // This third part completes a snapshot whose manager is gone. It must be dropped without
    // touching the hub's flag.
    recorder->setSegments({{1.0, nullptr}});
    EXPECT_FALSE(hub->isSpeedUndoEnabled.value());
}

}  // namespace
}  // namespace vantro
