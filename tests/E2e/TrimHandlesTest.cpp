#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "E2e/EditorLaunch.h"
#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Engine/DraftFiles.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using e2e::findWindow;
using vantro::testing::probe;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

// The strip of the 390 × 844 editor: from x 52 to 374, its middle at y 523; each trim handle is
// 14 points wide, inside the strip's ends.
constexpr int kStripLeft = 52, kStripWidth = 322, kStripY = 523;
constexpr int kStartHandleX = kStripLeft + 7, kEndHandleX = kStripLeft + kStripWidth - 7;

fs::path onlyDraftIn(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() == ".json" && it->path().filename().string()[0] != '.')
            return it->path();
    }
    return {};
}

// Both handles dragged in with real X pointer events: the saved movie is the stretch between
// them, as long as the trim the draft keeps.
TEST(TrimHandlesTest, ATrimMadeWithTheHandlesReachesTheSavedMovie) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 3.0;
    const std::string clip = vantro::testing::makeClip(dir, "trim-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    const fs::path library = dir.path() / "library";
    const fs::path exports = dir.path() / "exports";
    const fs::path drafts = dir.path() / "data" / "vantro" / "drafts";
    fs::create_directories(exports);
    e2e::writeLaterLaunchSettings(config, library);
    SettingsUserDefaults((config / "Vantro" / "Vantro.conf").string())
        .setBool("wasRedactedFirstVideo", true);
    const auto environment = e2e::editorEnvironment(x.display(), config, dir.path(), exports);
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    e2e::Process app({VANTRO_APP_BINARY, "--open", clip}, environment);
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "trim-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    pause(1500);
    auto at = [&](int px, int py) {
        return "mousemove --window " + window + " " + std::to_string(px) + " " +
               std::to_string(py) + " ";
    };
    // A drag in small steps, as a hand makes it.
    auto drag = [&](int fromX, int toX) {
        ASSERT_EQ(runCommand(xdo + at(fromX, kStripY) + "mousedown 1"), 0);
        pause(150);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const int px = fromX + (toX - fromX) * i / steps;
            ASSERT_EQ(runCommand(xdo + at(px, kStripY)), 0);
            pause(40);
        }
        pause(150);
        ASSERT_EQ(runCommand(xdo + "mouseup 1"), 0);
        pause(500);
    };
    // Each handle's outer edge, the strip's end, moves 80 points in.
    const int by = 80;
    drag(kStartHandleX, kStartHandleX + by);
    drag(kEndHandleX, kEndHandleX - by);

    // The trim is in the draft, as the engine took it.
    std::optional<Draft> draft;
    for (int i = 0; i < 100; ++i, pause(100)) {
        const fs::path file = onlyDraftIn(drafts);
        if (file.empty())
            continue;
        auto read = DraftFiles::read(file.string());
        if (read.draft && read.draft->trim && read.draft->trim->endSeconds < 2.9) {
            draft = read.draft;
            break;
        }
    }
    ASSERT_TRUE(draft && draft->trim) << "no draft with both ends trimmed in " << drafts;
    const TrimRange trim = *draft->trim;
    const double pointSeconds = 3.0 / kStripWidth;
    EXPECT_NEAR(trim.startSeconds, by * pointSeconds, 2 * pointSeconds);
    EXPECT_NEAR(trim.endSeconds, (kStripWidth - by) * pointSeconds, 2 * pointSeconds);

    ASSERT_EQ(runCommand(xdo + at(e2e::kSaveX, e2e::kSaveY) + "click 1"), 0);
    pause(800);  // the export sheet: Enter saves with its choice
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);
    const auto movies = e2e::waitForMovies(library, 90);
    ASSERT_EQ(movies.size(), 1u) << "no movie arrived in " << library;
    pause(300);
    const double seconds = std::stod(probe(movies.front().string(), "stream=duration", "v:0"));
    EXPECT_NEAR(seconds, trim.lengthSeconds(), 1.0 / 30 + 1e-3)
        << "the movie is not the trimmed stretch";
}

}  // namespace
}  // namespace vantro
