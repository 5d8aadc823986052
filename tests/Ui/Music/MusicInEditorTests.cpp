/*
 * Plays the music flow through the complete editor, from the music tab to the engine. The tab
 * shows the panel, its last tile opens the list, and a track taken there comes back to the panel
 * and reaches the session's video compositor. Dropping the video then has to undo the result in
 * the engine, the sliders and the track's state. The order matters, since a row's use button works
 * after its track has been downloaded.
 */
#include <QPointer>

#include "Engine/VideoCompositorImpl.h"
#include "Flows/MusicList/Controller/MakeMusicListScreen.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/RedactorScreen/Views/Music/MusicSlider.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCellMore.h"
#include "MusicUiSupport.h"
#include "Ui/Editor/EditorFixture.h"

namespace vantro {
namespace {

class MusicInEditorTest : public test::MusicUiTest {
  protected:
    void SetUp() override {
        MusicUiTest::SetUp();
        serveWholePack();
        provider = startCatalogue();
        editor = std::make_unique<test::EditorFixture>();
        // The editor screen gets its list through this maker, so the test opens the same list that
        // makeMusicListScreen builds elsewhere.
        editor->screen->setMusicListScreenMaker([] { return makeMusicListScreen(); });
    }
    void TearDown() override {
        // Members are destroyed after TearDown has returned, so without this the editor would
        // still be alive while the base fixture is taken down.
        editor.reset();
        MusicUiTest::TearDown();
    }

    std::shared_ptr<SoundProvider> provider;
    std::unique_ptr<test::EditorFixture> editor;
};

TEST_F(MusicInEditorTest, TheMusicTabsMoreOpensTheListOverTheEditorAndTheTakenTrackIsLaidUnder) {
    ASSERT_TRUE(editor->open(editor->clip("clip")));
    auto& hub = editor->hub();
    // Selecting the tab on the hub is what brings the panel up; no button of the editor is tapped
    // for it.
    hub.currentTabItem = ToolType::music;
    auto* panel = editor->screen->findChild<MusicView*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->height(), 224);

    test::click(panel->musicList->moreCell());
    MusicListScreen* list = nullptr;
    // The assignment inside the condition stores the list as soon as it exists and keeps the wait
    // going while findChild returns null.
    ASSERT_TRUE(
        test::waitUntil([&] { return (list = editor->screen->findChild<MusicListScreen*>()); }));
    QPointer<MusicListScreen> alive(list);
    // It slides in over the whole editor.
    EXPECT_GT(list->y(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return list->pos() == QPoint(0, 0); }));
    EXPECT_EQ(list->geometry(), editor->screen->rect());

    CellMusicListScreen* row = list->visibleCells().at(0);
    // Holds the track by shared pointer, because the row and the list are gone by the time its
    // state is checked again.
    auto taken = row->viewModel->sound().value();
    row->statusTrackView->click();
    ASSERT_TRUE(test::waitUntil([&] { return taken->state.value() == SoundState::downloaded; }));
    row->useButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return !alive; }));
    ASSERT_TRUE(test::waitUntil([&] { return taken->state.value() == SoundState::playing; }));

    // The bottom controls handed the panel's requests to the engine.
    const auto& compositor = *editor->session->videoCompositor;
    std::string path = (std::filesystem::path(cache) / fileOf(taken)).string();
    ASSERT_TRUE(compositor.musicURL());
    EXPECT_EQ(*compositor.musicURL(), path);
    EXPECT_EQ(compositor.videoVolume(), 0.0f);
    EXPECT_EQ(compositor.musicVolume(), 1.0f);
    EXPECT_EQ(panel->musicVolumeSlider->value(), 1.0f);
    // Compares pointers: the strip holds the very object the list showed, so both sides see the
    // same state.
    EXPECT_EQ(panel->musicList->visibleCells().back()->sound, taken);

    // Dropping the video clears the music and returns the sliders.
    hub.videoAsset = nullptr;
    // Read straight after the assignment with no wait, so the change of the hub has to reach the
    // engine before it returns.
    EXPECT_FALSE(compositor.musicURL());
    EXPECT_EQ(panel->videoVolumeSlider->value(), 0.5f);
    EXPECT_EQ(taken->state.value(), SoundState::downloaded);
}

}  // namespace
}  // namespace vantro
