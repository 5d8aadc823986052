#include <QPointer>
#include <QScrollBar>

#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/RedactorScreen/Views/Music/AudioIconSliderMusicView.h"
#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"
#include "Flows/RedactorScreen/Views/Music/MusicMessage.h"
#include "Flows/RedactorScreen/Views/Music/MusicSlider.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCellMore.h"
#include "Flows/RedactorScreen/Views/Music/VideoIconSliderMusicView.h"
#include "Media/Asset.h"
#include "MusicUiSupport.h"

namespace vantro {
namespace {

class MusicPanelTest : public test::MusicUiTest {
  protected:
    void SetUp() override {
        MusicUiTest::SetUp();
        serveWholePack();
        provider = startCatalogue();
        window.resize(390, 844);
        panel = new MusicView(MusicViewViewModel{hub}, &window);
        // The top edge comes to 844 - 224 - 83 = 537, which leaves 83 points free below the panel.
        panel->setGeometry(0, 844 - 224 - 83, 390, 224);
        panel->delegate = &delegate;
        window.show();
    }

    // Looks the tile up afresh on each call, because the strip can change its order when the music
    // tab is opened.
    TopMusicListCell* tile(size_t index) { return panel->musicList->visibleCells().at(index); }

    // Taps tile INDEX and waits until its track is the applied one.
    void applyTile(size_t index) {
        // The tile must not be the applied one already: a tap on that removes the music, and the
        // wait would run out.
        test::click(tile(index));
        auto sound = tile(index)->sound;
        ASSERT_TRUE(test::waitUntil([&] { return sound->state.value() == SoundState::playing; }));
    }

    // Gives the path the delegate is expected to receive, put together from the cache directory
    // and the track's file name.
    std::string cachedPath(const std::shared_ptr<Sound>& sound) {
        return (std::filesystem::path(cache) / fileOf(sound)).string();
    }

    std::shared_ptr<SoundProvider> provider;
    QWidget window;
    MusicView* panel = nullptr;
};

TEST_F(MusicPanelTest, TheStripShowsTheTopTenThenMoreWithTheirTitles) {
    auto cells = panel->musicList->visibleCells();
    ASSERT_EQ(cells.size(), 10u);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->sound, provider->sounds[i]);
        EXPECT_EQ(cells[i]->titleLabel->toolTip().toStdString(), provider->sounds[i]->name);
        EXPECT_EQ(cells[i]->iconImageView->imageName(), "icDownloadedMusic");
        EXPECT_EQ(cells[i]->size(), QSize(66, 80));
        // Tiles are 66 wide with a gap of 10, hence steps of 76 after a margin of 16: tile 2
        // starts at 168, tile 9 at 700 and the one for more at 776.
        EXPECT_EQ(cells[i]->x(), 16 + static_cast<int>(i) * 76);
    }
    EXPECT_EQ(panel->musicList->moreCell()->x(), cells.back()->x() + 66 + 10);
    EXPECT_EQ(panel->musicList->geometry(), QRect(0, 224 - 16 - 80, 390, 80));
    EXPECT_EQ(panel->videoVolumeSlider->geometry().left(), 81);
    // The icon is 36 high beside a slider of 31, and (31 - 36) / 2 is -2 in integer division, so
    // the icon starts at y 33.
    EXPECT_EQ(panel->videoIcon->geometry(), QRect(81 - 10 - 36, 35 + (31 - 36) / 2, 36, 36));
}

TEST_F(MusicPanelTest, TappingAnUnloadedTrackShowsTheRingDownloadsAndAppliesWithFirstVolumes) {
    auto sound = tile(2)->sound;
    std::vector<SoundState> states;
    // Runs right after the tile has drawn the state: its redraw is queued first.
    bool ringWhileDownloading = false;
    Lifetime watcher;
    TopMusicListCell* cell = tile(2);
    // Records changes and not the state at the start, so the expected list begins with downloading
    // and has no unloaded in front.
    sound->state.bind(watcher, true, {kNew}, [&](const SoundState& s, ObservableOptions) {
        states.push_back(s);
        if (s == SoundState::downloading) {
            // The tile has not redrawn yet when this callback runs. Queuing the check behind that
            // redraw lets it see the ring; it runs during the wait below, while the captured
            // locals still exist.
            mainQueue().async([&] {
                ringWhileDownloading =
                    cell->progress->isVisible() && cell->iconImageView->isHidden();
            });
        }
    });
    test::click(cell);
    ASSERT_TRUE(test::waitUntil([&] { return sound->state.value() == SoundState::playing; }));
    EXPECT_EQ(states, (std::vector<SoundState>{SoundState::downloading, SoundState::downloaded,
                                               SoundState::playing}));
    EXPECT_TRUE(ringWhileDownloading);
    EXPECT_EQ(tile(2)->progress->percentageText(), "100%");
    EXPECT_EQ(testing::readFile(cachedPath(sound)), tone);

    // The volumes go to 0 / 1 before the file is handed on.
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"music:none", "music:none", "video:0.00",
                                        "musicVolume:1.00", "music:" + cachedPath(sound)}));
    // The sliders move together with the reported values, so the panel and the engine behind the
    // delegate agree.
    EXPECT_EQ(panel->videoVolumeSlider->value(), 0.0f);
    EXPECT_EQ(panel->musicVolumeSlider->value(), 1.0f);
    EXPECT_FALSE(panel->videoIcon->showsOn());
    EXPECT_TRUE(panel->audioIcon->showsOn());
    // Cleared by this first application, which is why the second track below leaves the volumes
    // alone.
    EXPECT_FALSE(panel->isFirstApplyMusic);
    ASSERT_TRUE(test::waitUntil([&] { return tile(2)->progress->isHidden(); }));
    EXPECT_EQ(tile(2)->iconImageView->imageName(), "icStopMusic");
    EXPECT_TRUE(tile(2)->hasActiveFrame());

    // A second track keeps the volumes the user set, and the first tile returns to ready.
    panel->musicVolumeSlider->setValue(0.3f, false);
    delegate.calls.clear();
    applyTile(4);
    EXPECT_EQ(delegate.calls.back(), "music:" + cachedPath(tile(4)->sound));
    // rfind with position 0 tests for the prefix, so this counts reports of the video volume and
    // expects none.
    EXPECT_EQ(std::count_if(delegate.calls.begin(), delegate.calls.end(),
                            [](const std::string& c) { return c.rfind("video:", 0) == 0; }),
              0);
    // Applying one track returns the previous one to downloaded, so that two tiles are not marked
    // at once.
    EXPECT_EQ(sound->state.value(), SoundState::downloaded);
    EXPECT_FALSE(tile(2)->hasActiveFrame());
    EXPECT_EQ(tile(2)->iconImageView->imageName(), "IcPlay");
}

TEST_F(MusicPanelTest, TappingTheAppliedTrackRemovesTheMusicWithoutLoading) {
    applyTile(0);
    auto sound = tile(0)->sound;
    // The count is taken after the first download, so an equal count at the end shows that
    // removing the music asked the server for nothing.
    int hits = server.hits("/pack/" + fileOf(sound));
    delegate.calls.clear();
    test::click(tile(0));
    // A stray request or a second application would come late, so time passes before the calls are
    // compared.
    test::spinFor(300);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"music:none"});
    EXPECT_EQ(sound->state.value(), SoundState::downloaded);
    EXPECT_EQ(server.hits("/pack/" + fileOf(sound)), hits);
    EXPECT_EQ(tile(0)->iconImageView->imageName(), "IcPlay");
}

TEST_F(MusicPanelTest, FastTapsOnTilesEndWithTheLastTappedTrackApplied) {
    // Track 1 is tapped second and again last. It has to win even when the download of track 2 or
    // 3 ends after its own.
    for (size_t i : {0u, 1u, 2u, 3u, 1u})
        test::click(tile(i));
    ASSERT_TRUE(
        test::waitUntil([&] { return tile(1)->sound->state.value() == SoundState::playing; }));
    // Lets the remaining downloads finish, since one that applied itself on completion would show
    // up now.
    test::spinFor(300);
    long applied = std::count_if(provider->sounds.begin(), provider->sounds.end(),
                                 [](auto& s) { return s->state.value() == SoundState::playing; });
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(delegate.calls.back(), "music:" + cachedPath(tile(1)->sound));
    EXPECT_TRUE(tile(1)->hasActiveFrame());
    for (size_t i : {0u, 2u, 3u})
        EXPECT_FALSE(tile(i)->hasActiveFrame()) << i;
}

TEST_F(MusicPanelTest, MoreRemovesTheMusicThenAsksForTheList) {
    applyTile(1);
    delegate.calls.clear();
    test::click(panel->musicList->moreCell());
    // Both calls are recorded by the time the click returns, with the music cleared before the
    // list is asked for.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"music:none", "open"}));
    EXPECT_EQ(tile(1)->sound->state.value(), SoundState::downloaded);
}

TEST_F(MusicPanelTest, ATrackTakenFromTheListJoinsTheStripIsAppliedAndComesFirstOnTheMusicTab) {
    auto* list = makeMusicListScreen();
    QPointer<MusicListScreen> alive(list);
    bool dismissed = false;
    QObject::connect(list, &MusicListScreen::dismissed, [&] { dismissed = true; });
    list->present(&window, true);
    ASSERT_EQ(list->visibleCells().size(), 10u);
    CellMusicListScreen* row = list->visibleCells()[3];
    auto taken = row->viewModel->sound().value();
    // The list starts behind the ten tiles of the strip, so its row 3 is sounds[13].
    EXPECT_EQ(taken, provider->sounds[13]);
    EXPECT_FALSE(row->useButton->isEnabled());
    row->statusTrackView->click();
    ASSERT_TRUE(test::waitUntil([&] { return taken->state.value() == SoundState::downloaded; }));
    ASSERT_TRUE(row->useButton->isEnabled());
    row->useButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return taken->state.value() == SoundState::playing; }));
    EXPECT_TRUE(test::waitUntil([&] { return dismissed && !alive; }));

    auto cells = panel->musicList->visibleCells();
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells.back()->sound, taken);
    EXPECT_TRUE(cells.back()->hasActiveFrame());
    EXPECT_EQ(delegate.calls.back(), "music:" + cachedPath(taken));
    // Of the twenty tracks, ten belong to the strip and one has just been taken, which leaves nine
    // for the list.
    EXPECT_EQ(provider->otherSounds().size(), 9u);

    // Scrolled away on purpose, so that the return to 0 further down is a real change.
    panel->musicList->horizontalScrollBar()->setValue(200);
    hub->currentTabItem = ToolType::music;
    // Fetched again because the strip has been put in a new order; the earlier vector still has
    // the old one.
    cells = panel->musicList->visibleCells();
    EXPECT_EQ(cells.front()->sound, taken);
    EXPECT_TRUE(cells.front()->hasActiveFrame());
    EXPECT_EQ(cells[1]->sound, provider->sounds[0]);
    EXPECT_EQ(panel->musicList->horizontalScrollBar()->value(), 0);
}

TEST_F(MusicPanelTest, SlidersReportEveryUserValueAndShowTheMutedIconAtZero) {
    MusicSlider* slider = panel->musicVolumeSlider;
    QRect track = slider->rect();
    auto pressAt = [&](QEvent::Type type, double fraction) {
        // The usable travel leaves 13.5 free at both ends. On a slider 200 wide the travel is 173,
        // so a fraction of 0.5 lands at 13.5 + 86.5 = 100.
        QPointF at(13.5 + (track.width() - 27) * fraction, track.height() / 2.0);
        // A release reports no buttons as held, as Qt does for a real mouse, while a press or a
        // move has the left one down.
        QMouseEvent e(type, at, slider->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(slider, &e);
    };
    pressAt(QEvent::MouseButtonPress, 0.5);
    EXPECT_TRUE(panel->audioIcon->showsOn());
    EXPECT_EQ(panel->audioIcon->imageView->imageName(), "icVolumeMusic");
    // Lands to the left of the travel, and the value has to stop at 0 without going negative.
    pressAt(QEvent::MouseMove, -0.2);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(panel->audioIcon->imageView->imageName(), "icNoVolumeMusic");
    pressAt(QEvent::MouseButtonRelease, 0.25);
    // Press, move and release give one report each, so the value is passed on during the drag and
    // not just at its end.
    ASSERT_EQ(delegate.calls.size(), 3u);
    EXPECT_EQ(delegate.calls[0], "musicVolume:0.50");
    EXPECT_EQ(delegate.calls[1], "musicVolume:0.00");
    EXPECT_EQ(delegate.calls[2], "musicVolume:0.25");
    EXPECT_TRUE(panel->audioIcon->showsOn());

    delegate.calls.clear();
    panel->videoVolumeSlider->setFocus();
    // Home takes the slider from its starting value to the minimum, and the key has to be reported
    // just like the mouse.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(panel->videoVolumeSlider, &end);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"video:0.00"});
    EXPECT_EQ(panel->videoIcon->imageView->imageName(), "icNoVolumeVideo");
}

TEST_F(MusicPanelTest, DroppingTheVideoResetsTheSlidersAndClearsTheMusic) {
    // The file does not exist. What counts is that the hub holds an asset, so that setting it to
    // null is a change the panel can react to.
    hub->videoAsset = Asset::assetWithURL(dir.file("missing.mp4"));
    applyTile(0);
    delegate.calls.clear();
    hub->videoAsset = nullptr;
    EXPECT_EQ(panel->videoVolumeSlider->value(), 0.5f);
    EXPECT_EQ(panel->musicVolumeSlider->value(), 0.0f);
    // The sliders were reset without a volume report: such calls are kept for values from the user
    // or a first application.
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"music:none"});
    EXPECT_EQ(tile(0)->sound->state.value(), SoundState::downloaded);
    // The icons keep their last images.
    EXPECT_FALSE(panel->videoIcon->showsOn());
    EXPECT_TRUE(panel->audioIcon->showsOn());
}

TEST(MusicPanelLayout, A568PointScreenUsesTheSmallTableAndTheSeImages) {
    // There is no fixture here, so the Qt application has to be started before a widget is made.
    test::qtTestApp();
    // The screen size is set before the panel is built, so that the layout values and images below
    // are those for the small screen.
    MainScreen::setSize(320, 568);
    auto hub = std::make_shared<RedactorMediator>();
    SoundProvider::configure(std::make_shared<testing::FakeRequests>(),
                             std::make_shared<MemoryUserDefaults>());
    MusicView panel(MusicViewViewModel{hub});
    panel.resize(320, 186);
    panel.show();
    EXPECT_EQ(panel.musicListHeight, 70);
    EXPECT_EQ(panel.musicListBottom, -7);
    EXPECT_EQ(panel.videoVolumeTop, 32);
    EXPECT_EQ(panel.videoVolumeLeft, 68);
    EXPECT_EQ(panel.videoVolumeRight, -22);
    EXPECT_EQ(panel.musicVolumeTop, 46);
    auto cells = panel.musicList->visibleCells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0]->size(), QSize(56, 70));
    EXPECT_EQ(cells[0]->x(), 12);
    EXPECT_EQ(cells[0]->iconImageView->imageName(), "icDownloadMusicSe");
    // Called directly, with no download or delegate involved, to see which image belongs to which
    // look.
    cells[0]->setActiveLook(true);
    EXPECT_EQ(cells[0]->iconImageView->imageName(), "icDeleteMusicSe");
    cells[0]->setActiveLook(false);
    EXPECT_EQ(cells[0]->iconImageView->imageName(), "icPlaySe");
    // Images are looked up by name, so a misspelt or absent one gives an empty path; the failing
    // name is printed. The capital in IcPlay is part of the name.
    for (const char* name :
         {"icDownloadMusicSe", "icDeleteMusicSe", "icPlaySe", "icPauseSe", "icDownloadedMusic",
          "icStopMusic", "IcPlay", "icPauseMusicBlack", "icMore", "icExit", "icVolumeVideo",
          "icNoVolumeVideo", "icVolumeMusic", "icNoVolumeMusic", "minTrack", "maxTrack"}) {
        EXPECT_FALSE(MusicImageView::imagePath(name).isEmpty()) << name;
    }
    // The size is shared by the whole process, so without this the tests that run afterwards would
    // be laid out for 320 by 568.
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

}  // namespace
}  // namespace vantro
