#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"
#include "Flows/RedactorScreen/Views/Music/MusicMessage.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "MusicUiSupport.h"

namespace vantro {
namespace {

using Mode = testing::LoopbackHttpServer::Mode;

class MusicDownloadFailureTest : public test::MusicUiTest {
  protected:
    void SetUp() override {
        MusicUiTest::SetUp();
        window.resize(390, 844);
    }

    // Called from the test bodies and not from SetUp, because source and the manifest route have
    // to be in place before the catalogue starts.
    void buildPanel() {
        provider = startCatalogue(source);
        panel = new MusicView(MusicViewViewModel{hub}, &window);
        panel->setGeometry(0, 537, 390, 224);
        panel->delegate = &delegate;
        window.show();
    }

    TopMusicListCell* tile(size_t index) { return panel->musicList->visibleCells().at(index); }

    // Taps the tile and waits for its download to end in failure: back to the download icon,
    // a note for the user, no music.
    void expectFailedTap(size_t index, const std::string& why) {
        SCOPED_TRACE(why);
        auto sound = tile(index)->sound;
        bool wentDownloading = false;
        Lifetime watcher;
        sound->state.bind(watcher, true, {kNew}, [&](const SoundState& s, ObservableOptions) {
            wentDownloading = wentDownloading || s == SoundState::downloading;
        });
        delegate.calls.clear();
        test::click(tile(index));
        ASSERT_TRUE(test::waitUntil(
            [&] { return wentDownloading && sound->state.value() == SoundState::unloaded; },
            kWaitMs));
        ASSERT_TRUE(test::waitUntil([&] { return tile(index)->progress->isHidden(); }));
        EXPECT_EQ(tile(index)->iconImageView->imageName(), "icDownloadedMusic");
        EXPECT_TRUE(MusicMessage::shownText(panel).contains(QString::fromStdString(sound->name)))
            << MusicMessage::shownText(panel).toStdString();
        EXPECT_EQ(delegate.calls, std::vector<std::string>{"music:none"});
        // Nothing of the failed file is in the cache, not even a temporary.
        for (const auto& file : cachedFiles()) {
            EXPECT_NE(file.rfind(".", 0), 0u) << file;
            EXPECT_EQ(file.find(sound->tag), std::string::npos) << file;
        }
    }

    void expectSuccessfulTap(size_t index) {
        auto sound = tile(index)->sound;
        delegate.calls.clear();
        test::click(tile(index));
        ASSERT_TRUE(
            test::waitUntil([&] { return sound->state.value() == SoundState::playing; }, kWaitMs));
        std::string path = (std::filesystem::path(cache) / fileOf(sound)).string();
        EXPECT_EQ(delegate.calls.back(), "music:" + path);
        EXPECT_EQ(testing::readFile(path), tone);
    }

    std::string source;  // the loopback pack when empty
    std::shared_ptr<SoundProvider> provider;
    QWidget window;
    MusicView* panel = nullptr;
};

TEST_F(MusicDownloadFailureTest, AManifestThatIsNotJsonFailsTheTapAndALaterTapRetries) {
    // The status is 200, so the failure has to come from the body. The tracks are served properly
    // below, which leaves the manifest as the one broken part.
    server.route("/pack/manifest.json", {200, "<html>gateway</html>"});
    for (const auto& [tag, f] : pack)
        server.route("/pack/" + f.file, {200, f.bytes});
    buildPanel();
    expectFailedTap(0, "manifest not JSON");
    serveWholePack();
    expectSuccessfulTap(0);
}

TEST_F(MusicDownloadFailureTest, EveryBrokenTransferReturnsTheTileAndTheRetrySucceeds) {
    serveWholePack();
    buildPanel();
    struct Case {
        const char* why;
        int status;
        std::string body;
        Mode mode;
    };
    std::string wrong = tone;
    // XOR with a nonzero value changes the byte and keeps the length, so a check of the size
    // passes and a check of the content has to catch it.
    wrong[wrong.size() / 2] ^= 0x5a;
    std::vector<Case> cases = {
        {"not found", 404, "missing", Mode::whole},
        {"wrong digest, right size", 200, wrong, Mode::whole},
        {"shorter than listed", 200, tone, Mode::shortBody},
        {"closed midway", 200, tone, Mode::closeMidway},
        {"stalled", 200, tone, Mode::stall},
    };
    // Case i uses tile i, so the five cases run on tiles 0 to 4 and each starts with a track that
    // has not been loaded yet.
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto sound = tile(i)->sound;
        server.route("/pack/" + fileOf(sound), {c.status, c.body, c.mode});
        expectFailedTap(i, c.why);
        // The good answer replaces the broken one on the same path, so the second tap differs from
        // the first in the server's answer alone.
        server.route("/pack/" + fileOf(sound), {200, tone});
        expectSuccessfulTap(i);
    }
}

TEST_F(MusicDownloadFailureTest, AnUnreachableSourceFailsTheTapAndKeepsTheWindowResponsive) {
    std::string refused;
    {
        // The server is destroyed at the end of this block while its address lives on in refused,
        // so nothing of this test listens there when the tile is tapped.
        testing::LoopbackHttpServer gone;
        refused = gone.baseUrl();
    }
    source = refused + "/pack";
    buildPanel();
    expectFailedTap(3, "connection refused");
    // Another tap while the first failure's note shows tries again, and fails the same way.
    expectFailedTap(3, "connection refused again");
}

}  // namespace
}  // namespace vantro
