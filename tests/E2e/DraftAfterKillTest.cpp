#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "E2e/EditorLaunch.h"
#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using e2e::findWindow;
using vantro::testing::commandOutput;
using vantro::testing::probe;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

using namespace e2e;  // the editor's points

constexpr int kFirstDraftX = 195, kFirstDraftY = 562;  // the first row of the recent drafts

// One checksum per decoded frame of the movie's picture.
std::string frames(const std::string& movie) {
    std::string out = commandOutput("ffmpeg -nostdin -loglevel error -i \"" + movie +
                                    "\" -map 0:v -f framemd5 - 2>&1");
    std::string body;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#')
            body += line + "\n";
    }
    return body;
}

std::vector<fs::path> jsonIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() == ".json" && it->path().filename().string()[0] != '.')
            out.push_back(it->path());
    }
    return out;
}

// Paint a slow stroke with real X events, save (the movie without the kill), kill -9 the
// program, start it again, continue the draft from the list and save again: the two movies are
// the same to the frame.
TEST(DraftAfterKillTest, AKilledSessionContinuedFromTheListSavesTheSameMovie) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 3.0;
    const std::string clip = vantro::testing::makeClip(dir, "draft-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    const fs::path library = dir.path() / "library";
    const fs::path exports = dir.path() / "exports";
    const fs::path drafts = dir.path() / "data" / "vantro" / "drafts";
    fs::create_directories(exports);
    writeLaterLaunchSettings(config, library);
    SettingsUserDefaults((config / "Vantro" / "Vantro.conf").string())
        .setBool("wasRedactedFirstVideo", true);
    const auto environment = e2e::editorEnvironment(x.display(), config, dir.path(), exports);
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    std::string first;
    {
        e2e::Process app({VANTRO_APP_BINARY, "--open", clip}, environment);
        ASSERT_TRUE(app.started());
        const std::string window = findWindow(x.display(), "draft-clip.mp4", 20);
        ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
        pause(1500);
        auto at = [&](int px, int py) {
            return "mousemove --window " + window + " " + std::to_string(px) + " " +
                   std::to_string(py) + " ";
        };
        ASSERT_EQ(runCommand(xdo + at(kSlowX, kSlowY) + "click 1"), 0);
        pause(300);
        ASSERT_EQ(runCommand(xdo + at(kPlayX, kPlayY) + "click 1"), 0);
        pause(400);
        ASSERT_EQ(runCommand(xdo + at(kDialX, kDialY) + "mousedown 1"), 0);
        pause(1500);
        ASSERT_EQ(runCommand(xdo + "mouseup 1"), 0);
        // The draft is on disk soon after the stroke is laid.
        for (int i = 0; i < 100 && jsonIn(drafts).empty(); ++i)
            pause(100);
        ASSERT_EQ(jsonIn(drafts).size(), 1u) << "no draft in " << drafts;
        pause(500);
        ASSERT_EQ(runCommand(xdo + at(kSaveX, kSaveY) + "click 1"), 0);
        pause(800);  // the export sheet: Enter saves with its choice
        ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);
        const auto movies = e2e::waitForMovies(library, 90);
        ASSERT_EQ(movies.size(), 1u) << "no movie arrived in " << library;
        first = movies.front().string();
        pause(300);
        // The end no program chooses: no close, no flush.
        app.killHard();
    }
    ASSERT_EQ(jsonIn(drafts).size(), 1u);

    e2e::Process app({VANTRO_APP_BINARY}, environment);
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "Vantro", 20);
    ASSERT_FALSE(window.empty()) << "the editor window never appeared";
    pause(1500);  // the list is read off the main thread
    ASSERT_EQ(runCommand(xdo + "mousemove --window " + window + " " + std::to_string(kFirstDraftX) +
                         " " + std::to_string(kFirstDraftY) + " click 1"),
              0);
    ASSERT_FALSE(findWindow(x.display(), "draft-clip.mp4", 20).empty())
        << "the draft's video was not opened";
    pause(1000);
    ASSERT_EQ(runCommand(xdo + "mousemove --window " + window + " " + std::to_string(kSaveX) + " " +
                         std::to_string(kSaveY) + " click 1"),
              0);
    pause(800);  // the export sheet: Enter saves with its choice
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);
    std::vector<fs::path> movies;
    for (int i = 0; i < 900 && movies.size() < 2; ++i) {
        pause(100);
        movies = e2e::moviesIn(library);
    }
    ASSERT_EQ(movies.size(), 2u) << "the continued session saved no movie";
    pause(300);
    const std::string second =
        movies[0].string() == first ? movies[1].string() : movies[0].string();
    const double a = std::stod(probe(first, "stream=duration", "v:0"));
    const double b = std::stod(probe(second, "stream=duration", "v:0"));
    EXPECT_NEAR(a, b, 1.0 / 30 / 2) << "the durations differ by a frame or more";
    EXPECT_GT(a, 3.2) << "the slow stroke is not in the movie";
    const std::string framesA = frames(first);
    EXPECT_GT(framesA.size(), 1000u);
    EXPECT_EQ(framesA, frames(second));
}

}  // namespace
}  // namespace vantro
