#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "Core/RedactorMediator.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
#include "Engine/DraftKeeper.h"
#include "Engine/DraftWriter.h"
#include "Engine/EditingSession.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/PlayersManager.h"
#include "Engine/SegmentManager.h"
#include "Engine/SessionDraft.h"
#include "Engine/UndoManager.h"
#include "Flows/Common/AppDialog.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/AddVideo/DraftListView.h"
#include "Media/Asset.h"
#include "Media/Player.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/MainScreen.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {
namespace fs = std::filesystem;
using test::waitUntil;

// An editor screen on a real session that keeps its drafts in FOLDER, as the program's are.
struct DraftEditor {
    DraftEditor(const std::string& folder, std::shared_ptr<DraftWriter> writer,
                const std::string& libraryFolder) {
        test::qtTestApp();
        MainScreen::setSize(390, 844);
        defaults = std::make_shared<MemoryUserDefaults>();
        defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
        defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
        auto library = std::make_shared<FolderPhotoLibrary>(libraryFolder, defaults, nullptr);
        EditingSession::Options options;
        options.mediaManager = std::make_shared<MediaManagerImpl>(library, nullptr);
        session = std::make_unique<EditingSession>(std::move(options));
        screen = std::make_unique<RedactorScreen>(session->viewModel, defaults);
        screen->setDraftKeeper(DraftKeeper::make(*session, std::move(writer), folder));
        screen->resize(390, 844);
        screen->loadViewIfNeeded();
        screen->show();
    }
    ~DraftEditor() {
        if (auto player = session->playersManager->videoPlayer().value())
            player->pause();
        screen.reset();
        session.reset();
        test::spinFor(20);
    }
    RedactorMediator& hub() { return *session->redactorMediator; }
    bool open(const std::string& path) {
        screen->openFile(path);
        return waitUntil([&] {
            const auto& a = hub().videoAsset.value();
            return a && a->url() == path;
        });
    }
    void speedStroke(double from, double to, double speed) {
        auto& players = *session->playersManager;
        players.seek(from);
        hub().startSpeedApplying = speed;
        players.playerProgress() = to;
        hub().endSpeedApplying = speed;
    }
    Draft state() {
        auto d = SessionDraft::capture(*session);
        EXPECT_TRUE(d);
        d->editedAtMs = 0;
        return d.value_or(Draft{});
    }
    AppDialog* question() {
        for (auto* dialog : screen->window()->findChildren<AppDialog*>("continueDraftQuestion")) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    std::shared_ptr<MemoryUserDefaults> defaults;
    std::unique_ptr<EditingSession> session;
    std::unique_ptr<RedactorScreen> screen;
};

// Field by field, so a failure names what differs.
void expectSameSession(const Draft& a, const Draft& b) {
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.speeds, b.speeds);
    EXPECT_EQ(a.effects, b.effects);
    EXPECT_EQ(a.music, b.music);
    EXPECT_EQ(a.videoVolume, b.videoVolume);
    EXPECT_EQ(a.musicVolume, b.musicVolume);
    EXPECT_EQ(a.speedHistory, b.speedHistory);
    EXPECT_EQ(a.speedRedo, b.speedRedo);
    EXPECT_EQ(a.effectHistory, b.effectHistory);
    EXPECT_EQ(a.effectRedo, b.effectRedo);
    // The playhead stands where the snapshot was taken; the player may then report the frame
    // it shows there, within the same 0.1 s slice (the same happens after an undo).
    EXPECT_NEAR(a.position, b.position, 0.05 + 1e-9);
    EXPECT_DOUBLE_EQ(a.editedSeconds, b.editedSeconds);
}

QPushButton* buttonNamed(AppDialog* dialog, const QString& text) {
    for (auto* b : dialog->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

struct Folders {
    vantro::testing::TempDir dir;
    std::string drafts = dir.file("drafts");
    std::string library = dir.file("library");
    std::shared_ptr<DraftWriter> writer = std::make_shared<DraftWriter>();
    Folders() { fs::create_directories(drafts); }
    std::string clip(const std::string& name) {
        vantro::testing::ClipOptions o;
        o.seconds = 2.0;
        return vantro::testing::makeClip(dir, name, o);
    }
    // The editor's session on CLIP after two strokes, the second undone; its draft written.
    Draft editAndLeave(const std::string& clip) {
        DraftEditor editor(drafts, writer, library);
        EXPECT_TRUE(editor.open(clip));
        editor.speedStroke(0.1, 0.4, 0.5);
        editor.speedStroke(0.5, 0.8, 2.0);
        editor.session->undoManager->undoSpeed();
        test::spinFor(50);
        writer->flush();
        // The draft as written, the way a session reports itself (no file identity, no time).
        auto kept = DraftFiles::read(DraftFiles::fileFor(drafts, clip));
        EXPECT_TRUE(kept.draft) << kept.error;
        Draft d = kept.draft.value_or(Draft{});
        d.source = DraftSource{d.source.path};
        d.editedAtMs = 0;
        return d;
    }
};

// Enter presses the focused button (Continue, where the question puts the keyboard), Esc leaves
// the draft as it is.
TEST(DraftScreen, OpeningAVideoWithADraftAsksAndEachAnswerDoesWhatItSays) {
    enum class Answer { carryOn, startOver, enter, escape };
    Folders f;
    const std::string clip = f.clip("clip");
    for (Answer answer : {Answer::carryOn, Answer::startOver, Answer::enter, Answer::escape}) {
        SCOPED_TRACE(static_cast<int>(answer));
        const Draft left = f.editAndLeave(clip);
        ASSERT_EQ(left.speedRedo.size(), 1u);
        DraftEditor editor(f.drafts, f.writer, f.library);
        ASSERT_TRUE(editor.open(clip));
        ASSERT_TRUE(waitUntil([&] { return editor.question() != nullptr; }));
        AppDialog* question = editor.question();
        EXPECT_EQ(question->titleLabel()->text(), "Continue where you left off?");
        EXPECT_EQ(question->accessibleName(), "Continue where you left off?");
        EXPECT_LE(question->card()->width(), editor.screen->width()) << "inside the window";
        EXPECT_EQ(question->titleLabel()->font().family(), Fonts::gilroySemiBold(18).family());
        if (answer == Answer::carryOn || answer == Answer::startOver) {
            auto* button =
                buttonNamed(question, answer == Answer::carryOn ? "Continue" : "Start over");
            ASSERT_NE(button, nullptr);
            button->click();
        } else {
            QKeyEvent key(QEvent::KeyPress,
                          answer == Answer::enter ? Qt::Key_Return : Qt::Key_Escape,
                          Qt::NoModifier);
            QApplication::sendEvent(question, &key);
        }
        test::spinFor(20);
        f.writer->flush();
        EXPECT_EQ(editor.question(), nullptr) << "answered, it goes";
        if (answer == Answer::carryOn || answer == Answer::enter) {
            expectSameSession(editor.state(), left);
            EXPECT_TRUE(editor.hub().isSpeedRedoEnabled.value());
            EXPECT_TRUE(fs::exists(DraftFiles::fileFor(f.drafts, clip)));
        } else {
            EXPECT_EQ((*editor.session->segmentManager->segments())[2].speed, 1.0);
            EXPECT_FALSE(editor.hub().isSpeedUndoEnabled.value());
            EXPECT_EQ(fs::exists(DraftFiles::fileFor(f.drafts, clip)), answer == Answer::escape);
        }
    }
}

TEST(DraftScreen, TheListContinuesADraftDeletesOneAndOffersToRemoveAStaleOne) {
    Folders f;
    const std::string older = f.clip("older");
    const Draft olderState = f.editAndLeave(older);
    const std::string newer = f.clip("newer");
    f.editAndLeave(newer);
    const std::string gone = f.clip("gone");
    f.editAndLeave(gone);
    fs::remove(gone);

    DraftEditor editor(f.drafts, f.writer, f.library);
    auto* list = editor.screen->draftListView();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->entries().size() == 3; }));
    // Newest first; the one whose video is gone says so.
    EXPECT_TRUE(list->entries()[0].problem.find("gone") != std::string::npos)
        << list->entries()[0].problem;
    EXPECT_EQ(list->entries()[1].draft->source.path, newer);
    EXPECT_EQ(list->entries()[2].draft->source.path, older);
    EXPECT_TRUE(list->list()->item(1)->text().startsWith("newer.mp4\n0:0"));

    // Choosing the stale one offers its removal.
    list->list()->setCurrentRow(0);
    emit list->list()->itemClicked(list->list()->item(0));
    AppDialog* offer = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        offer = list->window()->findChild<AppDialog*>("staleDraftQuestion");
        return offer && offer->isVisible();
    }));
    EXPECT_TRUE(offer->textLabel()->text().contains("gone")) << "says why";
    buttonNamed(offer, "Remove")->click();
    EXPECT_EQ(list->entries().size(), 2u);

    // The Delete key removes the selected draft.
    list->list()->setFocus();
    list->list()->setCurrentRow(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(list->list(), &del);
    EXPECT_EQ(list->entries().size(), 1u);
    f.writer->flush();
    EXPECT_FALSE(fs::exists(DraftFiles::fileFor(f.drafts, newer)));
    EXPECT_FALSE(fs::exists(DraftFiles::fileFor(f.drafts, gone)));

    // A click continues the other one: its video, in exactly the state it was left in.
    emit list->list()->itemClicked(list->list()->item(0));
    ASSERT_TRUE(waitUntil([&] {
        const auto& a = editor.hub().videoAsset.value();
        return a && a->url() == older && editor.hub().isSpeedRedoEnabled.value();
    }));
    expectSameSession(editor.state(), olderState);
    EXPECT_FALSE(list->isVisible());
    test::spinFor(50);
    EXPECT_EQ(editor.question(), nullptr);  // nothing asked: the user chose the draft
}

}  // namespace
}  // namespace vantro
