/*
 * Puts audio files from disk under the video by way of the list's file row, with the file dialog
 * replaced by a function that answers at once. A chosen path travels from the list to a new tile
 * in the panel and from there to the panel's delegate, where the tests wait for it as "music:"
 * plus the path. Files that cannot be used have to leave a note and no trace in the strip or the
 * delegate. The last test swaps the recording delegate for one that forwards to a real
 * EditingSession, so that the resulting mix can be measured.
 */
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "Engine/EditingSession.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/VideoCompositor.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Views/FileCellMusicListScreen.h"
#include "Flows/RedactorScreen/Views/Music/MusicMessage.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "Media/Asset.h"
#include "MusicUiSupport.h"

namespace vantro {
namespace {

// The bottom controls' forwarding of the panel's requests to a real editing session.
class SessionMusicDelegate final : public MusicViewDelegate {
  public:
    explicit SessionMusicDelegate(EditingSession& session) : session_(session) {}
    void musicDidChange(std::optional<std::string> url) override {
        session_.viewModel->setMusic(std::move(url));
    }
    void videoVolumeDidChange(float v) override {
        // The volume is stored first, so that the mix update that follows works with the new
        // value.
        session_.videoCompositor->setVideoVolume(v);
        session_.videoCompositor->updateAudioMix();
    }
    void musicVolumeDidChange(float v) override {
        session_.videoCompositor->setMusicVolume(v);
        session_.videoCompositor->updateAudioMix();
    }
    void openChooseMusic() override {}

  private:
    // Not owned: the session has to outlive this delegate. The test that uses it declares the
    // session first, so it is destroyed last.
    EditingSession& session_;
};

class MusicFromFileTest : public test::MusicUiTest {
  protected:
    void SetUp() override {
        MusicUiTest::SetUp();
        serveWholePack();
        provider = startCatalogue();
        window.resize(390, 844);
        panel = new MusicView(MusicViewViewModel{hub}, &window);
        panel->setGeometry(0, 537, 390, 224);
        panel->delegate = &delegate;
        window.show();
    }

    // Opens the list, taps "From a file…" and answers the file dialog with PATH.
    MusicListScreen* chooseFromList(const std::string& path) {
        // The returned pointer is good for as long as the list stays open. An accepted file makes
        // the list dismiss and delete itself, so those tests watch alive and ignore the result.
        auto* list = makeMusicListScreen();
        alive = list;
        QObject::connect(list, &MusicListScreen::dismissed, [this] { dismissed = true; });
        // Calls chosen before returning, so the whole choice happens inside the click below and no
        // dialog waits for an answer.
        list->fileChooser = [path](QWidget*,
                                   std::function<void(std::optional<std::string>)> chosen) {
            chosen(path);
        };
        list->present(&window, false);
        test::click(list->fileCell());
        return list;
    }

    void TearDown() override {
        // A list that refused its file is still open here, while one that dismissed itself has
        // already turned the QPointer null and must not be deleted twice.
        if (alive)
            delete alive.data();
        MusicUiTest::TearDown();
    }

    std::shared_ptr<SoundProvider> provider;
    QWidget window;
    MusicView* panel = nullptr;
    // Turns null when the list is destroyed, which is how the tests see that it has really gone
    // and not merely signalled dismissed.
    QPointer<MusicListScreen> alive;
    bool dismissed = false;
};

TEST_F(MusicFromFileTest, AnAudioFileIsAppliedLikeACatalogueTrack) {
    // Both files share the base name walk and so get the same title. The path kept in the tag is
    // what tells the two tiles apart.
    for (const char* ext : {"wav", "ogg"}) {
        SCOPED_TRACE(ext);
        std::string path = dir.file(std::string("walk.") + ext);
        ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                      "sine=frequency=330:duration=1.5 \"" +
                                      path + "\""),
                  0);
        // The flag and the calls are left over from the previous pass and would satisfy the waits
        // below too early.
        dismissed = false;
        delegate.calls.clear();
        chooseFromList(path);
        ASSERT_TRUE(test::waitUntil([&] { return dismissed && !alive; }));
        // The path is expected as the last call but not as the first one, so a single recorded
        // call is not yet enough to check.
        ASSERT_TRUE(test::waitUntil([&] { return delegate.calls.size() >= 2; }));
        EXPECT_EQ(delegate.calls.back(), "music:" + path);
        auto cells = panel->musicList->visibleCells();
        // For a file the tag is its full path, while the title is the file name without its
        // extension: walk for walk.ogg.
        auto applied = std::find_if(cells.begin(), cells.end(),
                                    [&](auto* c) { return c->sound && c->sound->tag == path; });
        ASSERT_NE(applied, cells.end());
        EXPECT_EQ((*applied)->sound->name, "walk");
        EXPECT_EQ((*applied)->sound->state.value(), SoundState::playing);
        EXPECT_TRUE((*applied)->hasActiveFrame());
    }
    // The same file again is applied again, not listed twice.
    std::string again = dir.file("walk.ogg");
    panel->musicList->visibleCells().front()->sound->state = SoundState::downloaded;
    // The count already includes the tiles of both files, so an equal count afterwards means that
    // the existing tile was used again.
    size_t before = panel->musicList->visibleCells().size();
    delegate.calls.clear();
    chooseFromList(again);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !delegate.calls.empty() && delegate.calls.back() == "music:" + again; }));
    EXPECT_EQ(panel->musicList->visibleCells().size(), before);
    // The first application set the first volumes; the later ones leave them.
    EXPECT_FALSE(panel->isFirstApplyMusic);
}

TEST_F(MusicFromFileTest, AChosenFileThatIsGoneLaterGetsANoteAndIsNotMarkedApplied) {
    std::string path = makeTone("moving", 1);
    chooseFromList(path);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !delegate.calls.empty() && delegate.calls.back() == "music:" + path; }));
    // A newly taken track is added at the end of the strip, so the last tile is the chosen file's.
    TopMusicListCell* cell = panel->musicList->visibleCells().back();
    ASSERT_EQ(cell->sound->tag, path);
    test::click(cell);  // removes it
    ASSERT_EQ(cell->sound->state.value(), SoundState::downloaded);
    // The track still counts as downloaded although its file is gone, so the next tap goes
    // straight to applying it and has to notice the loss there.
    std::filesystem::remove(path);
    delegate.calls.clear();
    test::click(cell);
    ASSERT_TRUE(test::waitUntil([&] { return !MusicMessage::shownText(panel).isEmpty(); }));
    EXPECT_TRUE(MusicMessage::shownText(panel).contains("moving"));
    // Clearing the music is allowed, as is no call at all; what may not appear is the path of the
    // removed file.
    for (const auto& call : delegate.calls)
        EXPECT_EQ(call, "music:none");
    EXPECT_NE(cell->sound->state.value(), SoundState::playing);
}

TEST_F(MusicFromFileTest, AFileThatIsNotAudioGetsANoteAndChangesNothing) {
    std::string text = testing::makeTextFile(dir, "notes.mp3", 4000);
    std::string video = testing::makeClip(dir, "silent", {1.0, 160, 90, 30, false});
    // Three ways to be unusable: text under an audio extension, a video clip, and a path where no
    // file was made.
    for (const std::string& path : {text, video, dir.file("missing.wav")}) {
        SCOPED_TRACE(path);
        dismissed = false;
        auto* list = chooseFromList(path);
        // Gives a late dismissal or delegate call time to show up, since the checks that follow
        // are about things that must not happen.
        test::spinFor(50);
        ASSERT_TRUE(alive);
        EXPECT_FALSE(dismissed);
        QString note = MusicMessage::shownText(list);
        EXPECT_TRUE(note.contains(QFileInfo(QString::fromStdString(path)).fileName()))
            << note.toStdString();
        // The inputs fail for different reasons, so either wording of the note is accepted.
        EXPECT_TRUE(note.contains("audio") || note.contains("opened")) << note.toStdString();
        EXPECT_TRUE(delegate.calls.empty());
        // Ten is the number of catalogue tiles in the strip, so no tile was added for the refused
        // file.
        EXPECT_EQ(panel->musicList->visibleCells().size(), 10u);
        EXPECT_TRUE(provider->fileSounds.empty());
        // Closes the refused list before the next pass opens its own. This also turns alive null,
        // so TearDown does not delete it a second time.
        delete list;
    }
}

TEST_F(MusicFromFileTest, AnHourLongFileIsLaidUnderTheVideoWithoutStallingTheWindow) {
    // An hour of 8 kHz sound; the engine lays only what the video needs.
    std::string hour = dir.file("hour.wav");
    // One byte per sample at 8000 samples a second for 3600 seconds gives about 28.8 MB, which is
    // large enough for reading it whole to be felt.
    ASSERT_EQ(
        testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                            "sine=frequency=220:sample_rate=8000:duration=3600 -c:a pcm_u8 \"" +
                            hour + "\""),
        0);
    EditingSession session;
    SessionMusicDelegate forward(session);
    std::string clip = testing::makeClip(dir, "clip", {2.0, 320, 180, 30, true});
    // The clip gives the composition its length, against which the music track is measured at the
    // end.
    session.redactorMediator->videoAsset = Asset::assetWithURL(clip);
    // The panel of this test talks to the session's hub and engine.
    auto* sessionPanel = new MusicView(MusicViewViewModel{session.redactorMediator}, &window);
    sessionPanel->delegate = &forward;

    // The timer shares the event loop with the window, so its ticks stop while the loop is
    // blocked. At 20 ms a tick, the 200 ms spin below has room for about ten, and more than three
    // are required.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    chooseFromList(hour);
    ASSERT_TRUE(test::waitUntil([&] { return session.videoCompositor->musicURL() == hour; }));
    test::spinFor(200);
    EXPECT_GT(ticks, 3);
    // The first application sets the video to 0 and the music to 1, here seen in the engine after
    // passing through the forwarding delegate.
    EXPECT_EQ(session.videoCompositor->videoVolume(), 0.0f);
    EXPECT_EQ(session.videoCompositor->musicVolume(), 1.0f);
    auto audio = session.videoCompositor->mixComposition().tracksWithMediaType(MediaType::audio);
    // One audio track is the clip's own sound and the other, laid last, is the music.
    ASSERT_EQ(audio.size(), 2u);
    // The music has to end with the mix, within 0.05 seconds. For the 2 second clip that means
    // about 2 seconds of sound and not 3600.
    EXPECT_NEAR(audio.back()->timeRange().duration.seconds(),
                session.videoCompositor->mixComposition().duration().seconds(), 0.05);
    // The window outlives the test body, so leaving the panel to it would keep pointers to forward
    // and to the session's hub after both are gone.
    delete sessionPanel;
}

}  // namespace
}  // namespace vantro
