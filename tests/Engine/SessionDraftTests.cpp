#include <gtest/gtest.h>

#include <filesystem>

#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
#include "Engine/DraftKeeper.h"
#include "Engine/DraftWriter.h"
#include "Engine/EditingSession.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/SegmentManager.h"
#include "Engine/SessionDraft.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "EngineTestSupport.h"
#include "Media/Asset.h"
#include "Media/Player.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

// A session on a real two-second clip, with the strip's colour hand-over done by the test.
struct LiveSession {
    explicit LiveSession(const std::string& path) {
        hub().videoAsset = Asset::assetWithURL(path);
        handColors(ToolType::speed, Color::clear());
        handColors(ToolType::effect, Color::clear());
        const Size size = hub().videoAsset.value()->displaySize();
        effects = std::make_shared<EffectFactory>(size.width, size.height);
    }
    ~LiveSession() {
        if (auto player = session.playersManager->videoPlayer().value())
            player->pause();
    }
    RedactorMediator& hub() { return *session.redactorMediator; }
    void handColors(ToolType tool, Color color) {
        std::vector<Color> colors(10, Color::clear());
        colors[3] = color;
        auto& undo = *session.undoManager;
        if (tool == ToolType::speed) {
            undo.speedStatePlayer()->setTimeLineSegmentColors(colors);
            undo.speedStatePlayer()->tryToCreateState();
        } else {
            undo.effectStatePlayer()->setTimeLineSegmentColors(colors);
            undo.effectStatePlayer()->tryToCreateState();
        }
    }
    void speedStroke(double from, double to, double speed) {
        session.playersManager->seek(from);
        hub().startSpeedApplying = speed;
        session.playersManager->playerProgress() = to;
        hub().endSpeedApplying = speed;
        handColors(ToolType::speed, Color::fromRGB255(0, 0, 255, 0.5f));
    }
    void effectStroke(double from, double to, Effect kind) {
        session.playersManager->seek(from);
        hub().effectApplying = effects->effectFor(kind);
        session.playersManager->playerProgress() = to;
        hub().effectApplying = nullptr;
        handColors(ToolType::effect, timeLineColor(kind));
    }
    SessionDraft::EffectFor effectFor() const {
        return [f = effects](Effect kind) { return f->effectFor(kind); };
    }

    EditingSession session;
    std::shared_ptr<EffectFactory> effects;
};

struct Clip {
    testing::TempDir dir;
    std::string path = testing::makeClip(dir, "clip");
};

TEST(SessionDraft, ADraftPutBackIntoANewSessionGivesTheSameSession) {
    testing::ScopedManualQueue queue;
    Clip clip;
    LiveSession a(clip.path);
    a.speedStroke(0.0, 0.45, 0.5);
    a.speedStroke(0.5, 0.95, 2.0);
    a.speedStroke(0.6, 0.7, 3.0);
    a.session.undoManager->undoSpeed();  // one speed snapshot waits for a redo
    a.effectStroke(0.2, 0.6, Effect::rainbow);
    a.effectStroke(0.7, 0.8, Effect::glitch);
    a.session.viewModel->setMusic(clip.path);
    a.session.videoCompositor->setVideoVolume(0.3f);
    a.session.videoCompositor->setMusicVolume(0.6f);
    a.session.playersManager->playerProgress() = 0.35;
    auto draft = SessionDraft::capture(a.session);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->speedHistory.size(), 3u);
    EXPECT_EQ(draft->speedRedo.size(), 1u);
    EXPECT_EQ(draft->effectHistory.size(), 3u);
    EXPECT_EQ(draft->effects[12], Effect::rainbow);
    // 0.45 s at half speed (slices 0...9 with the release's slice), the rest at 1 and 2.
    EXPECT_NEAR(draft->editedSeconds,
                a.session.videoCompositor->mixComposition().duration().seconds(), 0.02);
    auto read = DraftCodec::decode(DraftCodec::encode(*draft));
    ASSERT_TRUE(read.draft) << read.error;

    LiveSession b(clip.path);
    std::string error;
    ASSERT_TRUE(SessionDraft::apply(b.session, *read.draft, b.effectFor(), std::nullopt, &error))
        << error;
    auto again = SessionDraft::capture(b.session);
    ASSERT_TRUE(again);
    again->editedAtMs = draft->editedAtMs;
    EXPECT_EQ(*again, *draft);
    EXPECT_EQ(b.session.videoCompositor->mixComposition().duration(),
              a.session.videoCompositor->mixComposition().duration());
    EXPECT_TRUE(b.hub().isSpeedRedoEnabled.value());
    EXPECT_TRUE(b.hub().isEffectUndoEnabled.value());
    // The redo of the continued session brings back the undone stroke.
    b.session.undoManager->redoSpeed();
    EXPECT_EQ((*b.session.segmentManager->segments())[12].speed, 3.0);
}

TEST(SessionDraft, ADraftOfAnotherLengthIsRefusedAndChangesNothing) {
    testing::ScopedManualQueue queue;
    Clip clip;
    LiveSession s(clip.path);
    Draft draft = *SessionDraft::capture(s.session);
    draft.speeds.assign(25, 0.5);
    draft.effects.assign(25, Effect::none);
    std::string error;
    EXPECT_FALSE(SessionDraft::apply(s.session, draft, s.effectFor(), std::nullopt, &error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
    EXPECT_EQ((*s.session.segmentManager->segments())[0].speed, 1.0);
}

TEST(DraftKeeper, WritesAfterEachChangeAndNothingForAnUntouchedVideo) {
    testing::ScopedManualQueue queue;
    Clip clip;
    const std::string folder = clip.dir.file("drafts");
    std::filesystem::create_directories(folder);
    auto writer = std::make_shared<DraftWriter>();
    LiveSession s(clip.path);
    auto keeper = DraftKeeper::make(s.session, writer, folder);
    const std::string file = keeper->currentFile();
    ASSERT_FALSE(file.empty());
    queue->runPending();
    keeper->keepNow();
    writer->flush();
    EXPECT_FALSE(std::filesystem::exists(file));

    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<void(const Draft&)> check;
    };
    const std::vector<Step> steps = {
        {"stroke", [&] { s.speedStroke(0.1, 0.5, 0.5); },
         [](const Draft& d) {
             EXPECT_EQ(d.speedHistory.size(), 2u);
             EXPECT_EQ(d.speeds[2], 0.5);
         }},
        {"undo", [&] { s.session.undoManager->undoSpeed(); },
         [](const Draft& d) {
             EXPECT_EQ(d.speedRedo.size(), 1u);
             EXPECT_EQ(d.speeds[2], 1.0);
         }},
        {"redo", [&] { s.session.undoManager->redoSpeed(); },
         [](const Draft& d) {
             EXPECT_TRUE(d.speedRedo.empty());
             EXPECT_EQ(d.speeds[2], 0.5);
         }},
        {"volume",
         [&] {
             s.session.videoCompositor->setVideoVolume(0.25f);
             s.hub().soundChanged = s.hub().soundChanged.value() + 1;
         },
         [](const Draft& d) { EXPECT_EQ(d.videoVolume, 0.25f); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        queue->runPending();
        writer->flush();
        auto kept = DraftFiles::read(file);
        ASSERT_TRUE(kept.draft) << kept.error;
        step.check(*kept.draft);
        EXPECT_TRUE(DraftFiles::sourceMatches(*kept.draft, nullptr));
    }
}

}  // namespace
}  // namespace vantro
