#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Core/PhotoLibrary.h"
#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
#include "Engine/EditingSession.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/SessionDraft.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "Media/Asset.h"
#include "Media/Player.h"
#include "RenderRun.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {
namespace fs = std::filesystem;
using testing::q;
using testing::render;

// The decoded frames and sound of a movie, one checksum a frame or packet, without the header.
std::string decoded(const std::string& movie, const std::string& stream) {
    std::string out = testing::commandOutput("ffmpeg -nostdin -loglevel error -i " + q(movie) +
                                             " -map 0:" + stream + " -f framemd5 - 2>&1");
    std::string body;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#')
            body += line + "\n";
    }
    return body;
}

void expectSameMovie(const std::string& a, const std::string& b) {
    EXPECT_EQ(testing::probe(a, "format=duration"), testing::probe(b, "format=duration"));
    const std::string video = decoded(a, "v:0");
    EXPECT_GT(video.size(), 100u);
    EXPECT_EQ(video, decoded(b, "v:0"));
    const std::string sound = decoded(a, "a:0");
    EXPECT_GT(sound.size(), 100u);
    EXPECT_EQ(sound, decoded(b, "a:0"));
}

class DraftRender : public ::testing::Test {
  protected:
    void SetUp() override {
        clip_ = testing::makeClip(dir_, "clip");
        testing::ClipOptions tone;
        tone.seconds = 1.0;
        tone.toneHz = 660;
        music_ = testing::makeClip(dir_, "music", tone);
    }
    testing::TempDir dir_;
    testing::ScopedEnv exports_{"VANTRO_EXPORT_DIR", dir_.file("exports")};
    std::string clip_, music_;
};

TEST_F(DraftRender, ADraftSavedByAJobRendersTheSameMovieAsTheJob) {
    const std::string draft = dir_.file("job.json");
    auto direct = render(
        q(clip_) + " -o " + q(dir_.file("a.mov")) +
        " --speed 0:0.5=0.5 --effect 0.2:0.6=rainbow --speed 0.7:0.9=2.5 --music " + q(music_) +
        " --video-volume 0.5 --music-volume 0.8 --quiet --save-draft " + q(draft));
    ASSERT_EQ(direct.code, 0) << direct.output;
    auto kept = DraftFiles::read(draft);
    ASSERT_TRUE(kept.draft) << kept.error;
    EXPECT_EQ(kept.draft->speeds[0], 0.5);
    EXPECT_EQ(kept.draft->effects[5], Effect::rainbow);
    EXPECT_EQ(kept.draft->videoVolume, 0.5f);
    auto fromDraft = render("--draft " + q(draft) + " -o " + q(dir_.file("b.mov")) + " --quiet");
    ASSERT_EQ(fromDraft.code, 0) << fromDraft.output;
    expectSameMovie(dir_.file("a.mov"), dir_.file("b.mov"));
    // Only the draft, no movie.
    auto onlyDraft = render(q(clip_) + " --speed 0:1=2 --save-draft " + q(dir_.file("c.json")));
    ASSERT_EQ(onlyDraft.code, 0) << onlyDraft.output;
    EXPECT_EQ(DraftFiles::read(dir_.file("c.json")).draft->speeds[10], 2.0);
}

TEST_F(DraftRender, ADraftThatCannotBeRenderedSaysWhyAndIsKept) {
    const std::string good = dir_.file("good.json");
    ASSERT_EQ(render(q(clip_) + " --speed 0:1=2 --save-draft " + q(good)).code, 0);
    const std::string text = [&] {
        std::ifstream in(good);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir_.file(name)) << bytes;
        return dir_.file(name);
    };
    const std::string newer = write("newer.json", [&] {
        std::string t = text;
        t.replace(t.find("\"version\": 2"), 12, "\"version\": 9");
        return t;
    }());
    const std::string torn = write("torn.json", text.substr(0, text.size() / 3));
    const std::string copy = dir_.file("copy.mp4");
    fs::copy_file(clip_, copy);
    const std::string other = write("other.json", [&] {
        std::string t = text;
        t.replace(t.find(clip_), clip_.size(), copy);
        return t;
    }());
    std::ofstream(copy, std::ios::app) << "more bytes";  // now a different file
    struct Case {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"--draft " + q(newer) + " -o x.mov", 3, "newer"},
        {"--draft " + q(torn) + " -o x.mov", 3, "damaged"},
        {"--draft " + q(other) + " -o x.mov", 3, "changed"},
        {"--draft " + q(dir_.file("none.json")) + " -o x.mov", 3, "gone"},
        {"--draft /dev/zero -o x.mov", 3, "not a regular file"},
        {"--draft " + q(good) + " --speed 0:1=2 -o x.mov", 2, "holds the edits"},
        {"--draft " + q(good) + " " + q(clip_) + " -o x.mov", 2, "names its own video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto run = render(c.args + " --quiet");
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists("x.mov"));
    EXPECT_TRUE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(torn));
}

// A library folder: add-only access granted, movies copied in.
class CopyLibrary final : public PhotoLibrary, public SettingsOpener {
  public:
    explicit CopyLibrary(fs::path folder) : folder_(std::move(folder)) {}
    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return PhotoLibraryAuthorizationStatus::authorized;
    }
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        handler(PhotoLibraryAuthorizationStatus::authorized);
    }
    void addVideo(const std::string& url, AddCompletion completion) override {
        std::error_code ec;
        fs::copy_file(url, folder_ / "saved.mov", ec);
        std::thread([completion, ec] { completion(!ec, ec ? ec.message() : ""); }).detach();
    }
    void openSettings() override {}

  private:
    fs::path folder_;
};

// The editor's own engine: strokes through the hub, the strip's colours handed over, saved
// through the library; its draft rendered by vantro-render gives the same movie.
TEST_F(DraftRender, AnEditorsDraftRendersAsTheEditorSavesIt) {
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    fs::create_directories(dir_.path() / "library");
    auto library = std::make_shared<CopyLibrary>(dir_.path() / "library");
    EditingSession session(
        EditingSession::Options{{}, std::make_shared<MediaManagerImpl>(library, library), nullptr});
    auto& hub = *session.redactorMediator;
    hub.videoAsset = Asset::assetWithURL(clip_);
    auto handColors = [&] {
        std::vector<Color> colors(10, Color::fromRGB255(0, 0, 255, 0.5f));
        session.undoManager->speedStatePlayer()->setTimeLineSegmentColors(colors);
        session.undoManager->speedStatePlayer()->tryToCreateState();
        session.undoManager->effectStatePlayer()->setTimeLineSegmentColors(colors);
        session.undoManager->effectStatePlayer()->tryToCreateState();
    };
    handColors();
    auto& players = *session.playersManager;
    players.seek(0.1);
    hub.startSpeedApplying = 0.4;
    players.playerProgress() = 0.5;
    hub.endSpeedApplying = 0.4;
    handColors();
    EffectFactory effects(320, 180);
    players.seek(0.3);
    hub.effectApplying = effects.effectFor(Effect::colorMirror);
    players.playerProgress() = 0.8;
    hub.effectApplying = nullptr;
    handColors();
    session.viewModel->setMusic(music_);
    session.videoCompositor->setMusicVolume(0.7f);
    session.videoCompositor->updateAudioMix();

    auto draft = SessionDraft::capture(session);
    ASSERT_TRUE(draft);
    std::string error;
    auto source = DraftFiles::identify(clip_, &error);
    ASSERT_TRUE(source) << error;
    draft->source = *source;
    const std::string file = dir_.file("editor.json");
    ASSERT_TRUE(DraftFiles::writeAtomically(file, DraftCodec::encode(*draft), &error)) << error;

    hub.isSaved = false;
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (hub.isSaved.value() != true && !hub.saveFailed.value() &&
           std::chrono::steady_clock::now() < limit) {
        if (queue->runPending() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(hub.isSaved.value(), true) << hub.saveFailed.value().value_or("");
    if (auto player = players.videoPlayer().value())
        player->pause();
    setMainQueue(nullptr);

    auto run = render("--draft " + q(file) + " -o " + q(dir_.file("render.mov")) + " --quiet");
    ASSERT_EQ(run.code, 0) << run.output;
    expectSameMovie((dir_.path() / "library" / "saved.mov").string(), dir_.file("render.mov"));
}

}  // namespace
}  // namespace vantro
