#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "Flows/Common/KeyboardFocus.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListViewModel.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/MusicList/Views/FileCellMusicListScreen.h"
#include "Flows/MusicList/Views/TopBarMusicListScreen.h"
#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"
#include "Media/AudioPlayer.h"
#include "MusicUiSupport.h"

namespace vantro {
namespace {

class MusicListScreenTest : public test::MusicUiTest {
  protected:
    void SetUp() override {
        MusicUiTest::SetUp();
        serveWholePack();
        provider = startCatalogue();
        window.resize(390, 844);
        window.show();
        screen = makeMusicListScreen();
        alive = screen;
        QObject::connect(screen, &MusicListScreen::dismissed, [this] { dismissed = true; });
        // Presented with false; the layout tests read the geometry right away, without waiting for
        // a slide to end.
        screen->present(&window, false);
    }

    void TearDown() override {
        // Tests that close or delete the list themselves have already turned alive null, and
        // screen must not be used then.
        if (alive)
            delete screen;
        MusicUiTest::TearDown();
    }

    CellMusicListScreen* row(size_t index) { return screen->visibleCells().at(index); }
    // value() throws for a row without a track, so a wrong row ends the test here and not at a
    // later check.
    std::shared_ptr<Sound> trackOf(size_t index) { return row(index)->viewModel->sound().value(); }

    void download(size_t index) {
        row(index)->statusTrackView->click();
        auto sound = trackOf(index);
        ASSERT_TRUE(test::waitUntil([&] { return sound->state.value() == SoundState::downloaded; },
                                    kWaitMs));
    }

    std::shared_ptr<SoundProvider> provider;
    QWidget window;
    MusicListScreen* screen = nullptr;
    QPointer<MusicListScreen> alive;
    bool dismissed = false;
};

TEST_F(MusicListScreenTest, ListsTheTracksAfterTheTopTenUnderItsBar) {
    ASSERT_EQ(screen->visibleCells().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        // The list takes up where the strip stops: row 0 shows sounds[10] and row 9 shows
        // sounds[19].
        EXPECT_EQ(trackOf(i), provider->sounds[10 + i]);
        EXPECT_EQ(row(i)->nameLabel->text().toStdString(), provider->sounds[10 + i]->name);
        // albumLabel carries the duration of the track, not the name of an album.
        EXPECT_EQ(row(i)->albumLabel->text().toStdString(), provider->sounds[10 + i]->duration);
        EXPECT_EQ(row(i)->statusTrack->imageName(), "icDownloadedMusic");
        EXPECT_FALSE(row(i)->useButton->isEnabled());
        EXPECT_EQ(row(i)->useButtonAlpha(), 0.5);
    }
    EXPECT_EQ(screen->geometry(), window.rect());
    EXPECT_EQ(screen->topBarHeight, 88);
    EXPECT_EQ(screen->topBar->height(), 88);
    EXPECT_EQ(screen->topBar->closeBtnTop, 44);
    EXPECT_EQ(screen->topBar->closeBtnRight, 11);
    // The left edge is the width less the right margin and the button: 390 - 11 - 44 = 335.
    EXPECT_EQ(screen->topBar->closeButton->geometry(), QRect(390 - 11 - 44, 44, 44, 44));
    EXPECT_EQ(row(0)->useButtonRight->constant(), 16);
    // QRect::right() is one less than left plus width, so 1 is added to get the true edge, 374.
    EXPECT_EQ(row(0)->useButton->geometry().right() + 1, 390 - 16);
    EXPECT_EQ(row(0)->useButton->height(), 30);
    EXPECT_EQ(row(0)->statusTrackView->geometry(), QRect(16, 10, 44, 44));
}

TEST_F(MusicListScreenTest, ADownloadShowsTheRingAndEnablesUse) {
    auto sound = trackOf(1);
    row(1)->statusTrackView->click();
    EXPECT_TRUE(row(1)->progressView->isVisible());
    // The row ignores taps while its track downloads.
    ASSERT_TRUE(test::waitUntil([&] { return sound->state.value() != SoundState::unloaded; }));
    ASSERT_TRUE(
        test::waitUntil([&] { return sound->state.value() == SoundState::downloaded; }, kWaitMs));
    EXPECT_TRUE(row(1)->progressView->isHidden());
    EXPECT_EQ(row(1)->progressView->value(), 100);
    EXPECT_EQ(row(1)->statusTrack->imageName(), "IcPlay");
    EXPECT_TRUE(row(1)->useButton->isEnabled());
    EXPECT_EQ(row(1)->useButtonAlpha(), 1.0);
    EXPECT_EQ(testing::readFile((std::filesystem::path(cache) / fileOf(sound)).string()), tone);
}

TEST_F(MusicListScreenTest, PreviewingAThenBLeavesOnePreview) {
    download(0);
    download(1);
    row(0)->statusTrackView->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return trackOf(0)->state.value() == SoundState::playing; }, kWaitMs));
    ASSERT_NE(screen->player(), nullptr);
    EXPECT_TRUE(screen->player()->isPlaying());
    EXPECT_EQ(row(0)->statusTrack->imageName(), "icPauseMusicBlack");
    AudioPlayer* first = screen->player();

    row(1)->statusTrackView->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return trackOf(1)->state.value() == SoundState::playing; }, kWaitMs));
    EXPECT_EQ(trackOf(0)->state.value(), SoundState::downloaded);
    EXPECT_EQ(row(0)->statusTrack->imageName(), "IcPlay");
    ASSERT_NE(screen->player(), nullptr);
    EXPECT_NE(screen->player(), first);
    EXPECT_TRUE(screen->player()->isPlaying());
    long previewing = std::count_if(provider->sounds.begin(), provider->sounds.end(), [](auto& s) {
        return s->state.value() == SoundState::playing;
    });
    EXPECT_EQ(previewing, 1);

    // Tapping the previewing row pauses it.
    row(1)->statusTrackView->click();
    EXPECT_FALSE(screen->player()->isPlaying());
    EXPECT_EQ(trackOf(1)->state.value(), SoundState::downloaded);
}

TEST_F(MusicListScreenTest, FastTapsOnRowsEndWithOnePreview) {
    download(2);
    download(3);
    // i % 2 alternates between rows 2 and 3, so each tap falls on the row that was not tapped just
    // before, and the last one lands on row 3.
    for (int i = 0; i < 6; ++i)
        row(2 + i % 2)->statusTrackView->click();
    // Leaves time for a player started by an earlier tap to turn up late, which a check right
    // after the loop would miss.
    test::spinFor(400);
    long previewing = std::count_if(provider->sounds.begin(), provider->sounds.end(), [](auto& s) {
        return s->state.value() == SoundState::playing;
    });
    EXPECT_EQ(previewing, 1);
    ASSERT_NE(screen->player(), nullptr);
    EXPECT_TRUE(screen->player()->isPlaying());
}

TEST_F(MusicListScreenTest, ClosingEndsThePreviewAndReturnsPreviewingRowsToDownloaded) {
    download(0);
    row(0)->statusTrackView->click();
    auto sound = trackOf(0);
    ASSERT_TRUE(
        test::waitUntil([&] { return sound->state.value() == SoundState::playing; }, kWaitMs));
    screen->topBar->closeButton->click();
    EXPECT_EQ(sound->state.value(), SoundState::downloaded);
    EXPECT_EQ(screen->player(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return dismissed && !alive; }));
}

TEST_F(MusicListScreenTest, AListThatGoesWithoutClosingLeavesNoRowPreviewing) {
    download(0);
    row(0)->statusTrackView->click();
    auto sound = trackOf(0);
    ASSERT_TRUE(
        test::waitUntil([&] { return sound->state.value() == SoundState::playing; }, kWaitMs));
    delete screen;
    EXPECT_EQ(sound->state.value(), SoundState::downloaded);
}

TEST_F(MusicListScreenTest, ClosingDuringADownloadLeavesNothingHalfWritten) {
    auto sound = trackOf(4);
    server.route("/pack/" + fileOf(sound), {200, tone, testing::LoopbackHttpServer::Mode::stall});
    // The window keeps running while the transfer hangs.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    row(4)->statusTrackView->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return sound->state.value() == SoundState::downloading; }, kWaitMs));
    test::spinFor(300);
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(sound->state.value(), SoundState::downloading);
    screen->topBar->closeButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return dismissed && !alive; }));
    // The stalled transfer gives up on its own, and the track can be loaded again later.
    ASSERT_TRUE(
        test::waitUntil([&] { return sound->state.value() == SoundState::unloaded; }, kWaitMs));
    EXPECT_TRUE(cachedFiles().empty());
    EXPECT_EQ(sound->request(), nullptr);
}

TEST_F(MusicListScreenTest, ReopeningListsTracksTakenInThisRunNoMore) {
    download(0);
    auto taken = trackOf(0);
    // Taking a track moves it out of the list's share of the catalogue, so the ten rows become
    // nine when the list is built again.
    row(0)->useButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return dismissed && !alive; }));
    auto* again = makeMusicListScreen();
    again->present(&window, false);
    ASSERT_EQ(again->visibleCells().size(), 9u);
    EXPECT_NE(again->visibleCells()[0]->viewModel->sound().value(), taken);
    // This second list is not the one alive watches, so TearDown would not remove it.
    delete again;
}

TEST_F(MusicListScreenTest, TheKeyboardWorksTheRows) {
    KeyboardFocus::install();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    // Presented, the list has the focus on its first row.
    EXPECT_EQ(QApplication::focusWidget(), screen->fileCell());
    QTest::keyClick(screen->fileCell(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), row(0));
    QTest::keyClick(row(0), Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), row(screen->visibleCells().size() - 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), screen->fileCell());
    QTest::keyClick(screen->fileCell(), Qt::Key_Down);
    QTest::keyClick(row(0), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), row(1));
    // Space works the state button (a download here), Enter then uses the track.
    auto sound = trackOf(1);
    QTest::keyClick(row(1), Qt::Key_Space);
    ASSERT_TRUE(
        test::waitUntil([&] { return sound->state.value() == SoundState::downloaded; }, kWaitMs));
    EXPECT_EQ(row(1)->statusTrackView->accessibleName(), "Play preview");
    QTest::keyClick(row(1), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return dismissed; }, 3000));
    const auto top = provider->topSounds();
    EXPECT_NE(std::find(top.begin(), top.end(), sound), top.end()) << "taken into the strip";
}

TEST_F(MusicListScreenTest, EscapeClosesTheList) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return dismissed; }, 3000));
}

}  // namespace
}  // namespace vantro
