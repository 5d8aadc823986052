#include <gtest/gtest.h>

#include "Core/Lifetime.h"
#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/DraftCodec.h"
#include "Engine/EditingSession.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/SegmentManager.h"
#include "Engine/SessionDraft.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "EngineFakes.h"
#include "EngineTestSupport.h"

namespace vantro {
namespace {

// A session on a four-second video (40 slices) whose strip colours are handed over as the
// timeline hands them, one cell painted per snapshot so snapshots can be told apart.
// The test installs the main queue.
struct TrimSession {
    testing::FakePlayerFactory players;
    EditingSession session{EditingSession::Options{players.function(), nullptr, nullptr}};
    std::shared_ptr<Asset> asset = testing::makeFakeAsset(4.0);
    Lifetime life;
    int handed = 0;

    TrimSession() {
        hub().isNeedToSaveColors.bind(
            life, true, {kNew}, [this](std::optional<ToolType> tool, auto) { handColors(tool); });
        hub().videoAsset.bind(life, true, {kNew}, [this](const auto& a, auto) {
            if (a)
                handColors(std::nullopt);
        });
        hub().videoAsset = asset;
    }
    void handColors(std::optional<ToolType> tool) {
        std::vector<Color> colors(10, Color::clear());
        colors[static_cast<size_t>(handed++ % 10)] = Color::fromRGB255(10, 132, 255, 0.5f);
        auto& undo = *session.undoManager;
        if (tool != ToolType::effect) {
            undo.speedStatePlayer()->setTimeLineSegmentColors(colors);
            undo.speedStatePlayer()->tryToCreateState();
        }
        if (tool != ToolType::speed) {
            undo.effectStatePlayer()->setTimeLineSegmentColors(colors);
            undo.effectStatePlayer()->tryToCreateState();
        }
    }
    RedactorMediator& hub() { return *session.redactorMediator; }
    double length() { return session.videoCompositor->currentPlayerItem()->duration().seconds(); }
    void trim(double start, double end) { hub().trimApplying = TrimRange{start, end}; }
    void speedStroke(double from, double to, double speed) {
        session.playersManager->seek(from);
        hub().startSpeedApplying = speed;
        session.playersManager->playerProgress() = to;
        hub().endSpeedApplying = speed;
    }
};

TEST(Trim, IsAStepOfTheSpeedHistoryThatUndoAndRedoTakeBackAndBringBack) {
    testing::ScopedManualQueue queue;
    TrimSession s;
    s.speedStroke(0.0, 0.2375, 0.5);  // source 0…1 s at half speed: 5 s of output
    ASSERT_NEAR(s.length(), 5.0, 1e-9);
    s.trim(0.5, 3.0);  // 1 s of the slowed second, then 2 s
    EXPECT_EQ(s.hub().trim.value(), (TrimRange{0.5, 3.0}));
    EXPECT_NEAR(s.length(), 3.0, 1e-9);
    EXPECT_TRUE(s.hub().isSpeedUndoEnabled.value());

    // A trim paints no cells: its step keeps the colours of the stroke before it.
    const auto& states = s.session.undoManager->speedStates();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[2]->timeLineSegmentColors, states[1]->timeLineSegmentColors);
    const auto trimmedColors = states.back()->timeLineSegmentColors;
    s.speedStroke(0.5, 0.6125, 2.0);  // source 2…2.5 s twice as fast, inside the trim: −0.25 s
    EXPECT_NEAR(s.length(), 2.75, 1e-9);

    struct Step {
        const char* name;
        void (UndoManager::*action)();
        std::optional<TrimRange> trim;
        double length;
    };
    const std::vector<Step> steps = {
        {"undo the stroke", &UndoManager::undoSpeed, TrimRange{0.5, 3.0}, 3.0},
        {"undo the trim", &UndoManager::undoSpeed, std::nullopt, 5.0},
        {"redo the trim", &UndoManager::redoSpeed, TrimRange{0.5, 3.0}, 3.0},
        {"redo the stroke", &UndoManager::redoSpeed, TrimRange{0.5, 3.0}, 2.75},
        {"undo the stroke again", &UndoManager::undoSpeed, TrimRange{0.5, 3.0}, 3.0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        (s.session.undoManager.get()->*step.action)();
        EXPECT_EQ(s.hub().trim.value(), step.trim);
        EXPECT_NEAR(s.length(), step.length, 1e-9);
    }
    // The strip gets back the colours it had when the trim was made.
    EXPECT_EQ(s.session.undoManager->speedStates().back()->timeLineSegmentColors, trimmedColors);
    // A new trim is a new step: what waited for a redo is gone.
    s.trim(1.0, 2.0);
    EXPECT_FALSE(s.hub().isSpeedRedoEnabled.value());
    EXPECT_NEAR(s.length(), 1.0, 1e-9);
}

TEST(Trim, AnEffectUndoLeavesTheTrimAlone) {
    testing::ScopedManualQueue queue;
    TrimSession s;
    EffectFactory effects(320, 180);
    s.session.playersManager->seek(0.5);
    s.hub().effectApplying = effects.effectFor(Effect::rainbow);
    s.session.playersManager->playerProgress() = 0.6;
    s.hub().effectApplying = nullptr;
    s.trim(1.0, 3.5);
    s.session.undoManager->undoEffect();
    EXPECT_EQ(s.hub().trim.value(), (TrimRange{1.0, 3.5}));
    EXPECT_NEAR(s.length(), 2.5, 1e-9);
}

TEST(Trim, WhatCannotBeKeptIsRefusedAndTheWholeVideoIsNoTrim) {
    testing::ScopedManualQueue queue;
    struct Case {
        const char* name;
        TrimRange asked;
        std::optional<TrimRange> kept;
    };
    const std::vector<Case> cases = {
        {"shorter than half a second", {1.0, 1.4}, TrimRange{1.0, 2.0}},
        {"past the end", {3.0, 4.5}, TrimRange{1.0, 2.0}},
        {"before the start", {-0.5, 2.0}, TrimRange{1.0, 2.0}},
        {"the wrong way round", {3.0, 1.0}, TrimRange{1.0, 2.0}},
        {"exactly half a second", {1.0, 1.5}, TrimRange{1.0, 1.5}},
        {"the whole video", {0.0, 4.0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSession s;
        s.trim(1.0, 2.0);
        const size_t steps = s.session.undoManager->speedStates().size();
        s.hub().trimApplying = c.asked;
        EXPECT_EQ(s.hub().trim.value(), c.kept);
        const bool refused = c.kept == std::optional<TrimRange>(TrimRange{1.0, 2.0});
        EXPECT_EQ(s.session.undoManager->speedStates().size(), refused ? steps : steps + 1);
    }
}

TEST(Trim, ThePlayheadStaysInsideTheKeptPart) {
    testing::ScopedManualQueue queue;
    TrimSession s;
    s.trim(1.0, 3.0);
    auto& players = *s.session.playersManager;
    struct Case {
        double asked, progress, playerSeconds;
    };
    // The player's time 0 is source 1 s; a seek before or after the trim stops at its ends.
    for (const Case& c : {Case{0.0, 0.25, 0.0}, Case{0.25, 0.25, 0.0}, Case{1.0, 0.75, 2.0}}) {
        players.seek(c.asked);
        EXPECT_DOUBLE_EQ(players.playerProgress().value(), c.progress) << c.asked;
        EXPECT_NEAR(s.players.last().seeks.back().time.seconds(), c.playerSeconds, 1e-6) << c.asked;
    }
    // Playing reports source positions: player 0.5 s is source 1.5 s.
    s.hub().isPlaying = true;
    s.players.last().fireTime(0.5);
    EXPECT_NEAR(players.playerProgress().value(), 1.5 / 4.0, 1e-9);
    // The time beside the strip: half a second into the two kept.
    EXPECT_NEAR(players.playheadSeconds(), 0.5, 1e-9);
    EXPECT_NEAR(players.editedSeconds(), 2.0, 1e-9);
    // After the end, the preview starts again at the trim's start.
    s.players.last().fireEnd();
    s.players.last().fireTime(0.0);
    EXPECT_NEAR(players.playerProgress().value(), 0.25, 1e-9);
}

TEST(Trim, IsKeptInTheDraftAndComesBackWithItsHistory) {
    testing::ScopedManualQueue queue;
    EffectFactory effects(320, 180);
    auto effectFor = [&effects](Effect kind) { return effects.effectFor(kind); };
    TrimSession a;
    a.speedStroke(0.5, 0.6, 2.0);
    a.trim(0.5, 3.25);
    auto draft = SessionDraft::capture(a.session);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->trim, (TrimRange{0.5, 3.25}));
    EXPECT_NEAR(draft->editedSeconds, a.length(), 1e-9);
    ASSERT_EQ(draft->speedHistory.size(), 3u);
    EXPECT_EQ(draft->speedHistory[1].trim, std::nullopt);
    EXPECT_EQ(draft->speedHistory[2].trim, (TrimRange{0.5, 3.25}));
    auto read = DraftCodec::decode(DraftCodec::encode(*draft));
    ASSERT_TRUE(read.draft) << read.error;
    EXPECT_EQ(read.draft->trim, draft->trim);

    TrimSession b;
    std::string error;
    ASSERT_TRUE(SessionDraft::apply(b.session, *read.draft, effectFor, std::nullopt, &error))
        << error;
    EXPECT_EQ(b.hub().trim.value(), (TrimRange{0.5, 3.25}));
    EXPECT_EQ(b.session.videoCompositor->mixComposition().duration(),
              a.session.videoCompositor->mixComposition().duration());
    b.session.undoManager->undoSpeed();
    EXPECT_EQ(b.hub().trim.value(), std::nullopt);

    // A trim the video is too short for is refused, and the session keeps the whole video.
    Draft tooLong = *read.draft;
    tooLong.trim = TrimRange{1.0, 6.0};
    TrimSession c;
    EXPECT_FALSE(SessionDraft::apply(c.session, tooLong, effectFor, std::nullopt, &error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
    EXPECT_EQ(c.hub().trim.value(), std::nullopt);
}

}  // namespace
}  // namespace vantro
