#include <gtest/gtest.h>

#include <cmath>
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
using e2e::trimmed;
using vantro::testing::commandOutput;
using vantro::testing::probe;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

using namespace e2e;  // the editor's points

constexpr int kGlitchX = 49, kGlitchY = 694;  // the first tile of the effect row

// The mean brightness of every frame of PATH.
std::vector<double> frameBrightness(const std::string& path) {
    std::string out = commandOutput(
        "ffmpeg -nostdin -loglevel error -i \"" + path +
        "\" -vf \"signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-\" -f null - ");
    std::vector<double> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("YAVG=");
        if (at != std::string::npos)
            values.push_back(std::stod(line.substr(at + 5)));
    }
    return values;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Open a clip, hold the apply button at 0.3× for two seconds while it plays, switch to the
// effects, hold the glitch tile for a second, save: the movie is longer by whole slices played
// at 0.3×, and a run of frames carries the glitch's darkening stripes.
TEST(PaintStrokesTest, ASlowStrokeAndAGlitchStrokeAreInTheSavedMovie) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 4.0;
    const std::string clip = vantro::testing::makeClip(dir, "strokes-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    const fs::path library = dir.path() / "library";
    const fs::path exports = dir.path() / "exports";
    fs::create_directories(exports);
    writeLaterLaunchSettings(config, library);
    e2e::Process app({VANTRO_APP_BINARY, "--open", clip},
                     e2e::editorEnvironment(x.display(), config, dir.path(), exports));
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "strokes-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    auto at = [&](int px, int py) {
        return "mousemove --window " + window + " " + std::to_string(px) + " " +
               std::to_string(py) + " ";
    };
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    // The dial to its slow end, then play.
    ASSERT_EQ(runCommand(xdo + at(kSlowX, kSlowY) + "click 1"), 0);
    pause(300);
    ASSERT_EQ(runCommand(xdo + at(kPlayX, kPlayY) + "click 1"), 0);
    pause(400);
    // Two seconds on the apply button while it plays.
    ASSERT_EQ(runCommand(xdo + at(kDialX, kDialY) + "mousedown 1"), 0);
    pause(2000);
    ASSERT_EQ(runCommand(xdo + "mouseup 1"), 0);
    pause(800);
    // The glitch tile held for a second on the effect tab.
    ASSERT_EQ(runCommand(xdo + at(kEffectTabX, kEffectTabY) + "click 1"), 0);
    pause(500);
    ASSERT_EQ(runCommand(xdo + at(kGlitchX, kGlitchY) + "mousedown 1"), 0);
    pause(1000);
    ASSERT_EQ(runCommand(xdo + "mouseup 1"), 0);
    pause(800);
    ASSERT_EQ(runCommand(xdo + at(kSaveX, kSaveY) + "click 1"), 0);
    // The export sheet: Enter saves with its choice.
    pause(800);
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);

    const std::vector<fs::path> movies = e2e::waitForMovies(library, 90);
    ASSERT_EQ(movies.size(), 1u) << "no movie arrived in " << library;
    pause(300);
    const std::string movie = movies.front().string();

    // Slice arithmetic: k slices of 0.1 s played at 0.3× last 0.1 / 0.3 s each.
    const double source = std::stod(probe(clip, "stream=duration", "v:0"));
    const double saved = std::stod(probe(movie, "stream=duration", "v:0"));
    const double perSlice = 0.1 / 0.3 - 0.1;
    const double k = (saved - source) / perSlice;
    const long slices = std::lround(k);
    EXPECT_NEAR(k, static_cast<double>(slices), 0.3)
        << "saved " << saved << " s, source " << source;
    // Two seconds of holding, less the 0.15 s before the hold counts, cover about 0.55 s of the
    // source at 0.3×; the reports of the playhead come every 0.08 s.
    EXPECT_GE(slices, 3) << "saved " << saved << " s, source " << source;
    EXPECT_LE(slices, 9) << "saved " << saved << " s, source " << source;

    // The glitch multiplies its frames with grey stripes (0.85 … 0.87): a run of frames is
    // clearly darker than the rest, which only the zoom touches.
    const std::vector<double> y = frameBrightness(movie);
    ASSERT_GT(y.size(), 60u);
    const double usual = median(y);
    int darker = 0, runs = 0;
    bool inRun = false;
    for (double v : y) {
        const bool dark = v < usual * 0.93;
        darker += dark ? 1 : 0;
        if (dark && !inRun)
            ++runs;
        inRun = dark;
    }
    EXPECT_GE(darker, 5) << "median brightness " << usual;
    EXPECT_LE(darker, 45) << "median brightness " << usual;
    EXPECT_EQ(runs, 1) << "the glitch frames should form one stretch";

    runCommand(xdo + "windowfocus --sync " + window + " 2>/dev/null");
    runCommand(xdo + "key --clearmodifiers ctrl+q");
    // How the program ends is the save test's business (a sanitizer build reports the system
    // libraries' leftovers in its exit status).
    app.wait(std::chrono::milliseconds(5000));
}

}  // namespace
}  // namespace vantro
