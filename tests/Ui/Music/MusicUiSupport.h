#pragma once

// The music views against a real catalogue: a music pack served by a loopback HTTP server,
// downloaded by the real on-demand resources into a temporary cache.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/RedactorMediator.h"
#include "Flows/MusicList/Views/CellMusicListScreenViewModelImpl.h"
#include "Flows/RedactorScreen/Views/Music/MusicViewDelegate.h"
#include "Music/LoopbackHttpServer.h"
#include "Music/MemoryUserDefaults.h"
#include "Music/MusicTestSupport.h"
#include "Music/Sound.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundProvider.h"
#include "Platform/MainScreen.h"
#include "Platform/OnDemandResources.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro::test {

// What the music panel asked for, in order: "music:<file>", "music:none", "video:0.50",
// "musicVolume:1.00", "open".
class RecordingMusicDelegate final : public MusicViewDelegate {
  public:
    void musicDidChange(std::optional<std::string> url) override {
        calls.push_back("music:" + url.value_or("none"));
    }
    void videoVolumeDidChange(float v) override { calls.push_back("video:" + fixed(v)); }
    void musicVolumeDidChange(float v) override { calls.push_back("musicVolume:" + fixed(v)); }
    void openChooseMusic() override { calls.push_back("open"); }

    std::vector<std::string> calls;

  private:
    static std::string fixed(float v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", v);
        return text;
    }
};

inline void click(QWidget* widget) {
    QPointF at = QRectF(widget->rect()).center();
    QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class MusicUiTest : public ::testing::Test {
  protected:
    // Long enough that a loaded machine does not pause a healthy loopback transfer this long,
    // short enough that the stalled cases end quickly.
    static constexpr int kStallMs = 2000;
    // What a download and its first sound may take on a loaded machine.
    static constexpr int kWaitMs = 20000;

    // The application exists before the widgets of the fixtures that derive from this one.
    MusicUiTest() { qtTestApp(); }

    void SetUp() override {
        qtTestApp();
        tone = testing::readFile(makeTone("tone", 2));
        for (const auto& row : soundCatalogue())
            pack[row.tag] = {row.tag + "." + row.ext, tone};
        cache = (dir.path() / "cache").string();
    }

    void TearDown() override {
        // Pending one-shot timers of the views run before the catalogue goes away.
        spinFor(50);
    }

    // A sine tone of SECONDS as an mp3 in the test folder.
    std::string makeTone(const std::string& name, double seconds, int hz = 440) {
        std::string path = dir.file(name + ".mp3");
        EXPECT_EQ(
            testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=" +
                                std::to_string(hz) +
                                ":sample_rate=44100:duration=" + std::to_string(seconds) +
                                " -ac 2 -c:a libmp3lame -b:a 96k \"" + path + "\""),
            0);
        return path;
    }

    // Serves the manifest and every file of the pack whole.
    void serveWholePack() {
        server.route("/pack/manifest.json", {200, testing::manifestFor(pack)});
        for (const auto& [tag, f] : pack)
            server.route("/pack/" + f.file, {200, f.bytes});
    }

    // Installs the process's catalogue on the served pack, and waits for its availability checks.
    std::shared_ptr<SoundProvider> startCatalogue(const std::string& source = {}) {
        resources = OnDemandResources::create(
            {source.empty() ? server.baseUrl() + "/pack" : source, cache, kStallMs});
        EXPECT_TRUE(SoundProvider::configure(resources, defaults));
        auto provider = SoundProvider::shared();
        size_t answered = 0;
        Lifetime watcher;
        for (const auto& s : provider->sounds)
            s->state.bind(watcher, true, {kNew},
                          [&answered](const SoundState&, ObservableOptions) { ++answered; });
        EXPECT_TRUE(waitUntil([&] { return answered == provider->sounds.size(); }));
        return provider;
    }

    const std::string& fileOf(const std::shared_ptr<Sound>& sound) { return pack[sound->tag].file; }

    // Files in the cache besides the manifest, temporaries included.
    std::vector<std::string> cachedFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(cache, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().filename() != "manifest.json")
                out.push_back(it->path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    testing::TempDir dir;
    testing::LoopbackHttpServer server;
    testing::PackFiles pack;
    std::string tone;
    std::string cache;
    std::shared_ptr<OnDemandResources> resources;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    RecordingMusicDelegate delegate;
};

}  // namespace vantro::test
