#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "E2e/EditorLaunch.h"
#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using e2e::findWindow;
using vantro::testing::probe;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

using e2e::kSaveX;
using e2e::kSaveY;

// The sheet's choices, in points: the rows are laid out from the bottom of the 390 x 844 screen
// (sizes for a 1600 x 900 video: Original, 720p, 480p; rates: Original, 24, 30, 60; formats:
// .mov, .mp4).
constexpr int k720pX = 195, kSizeY = 473;
constexpr int k60FpsX = 331, kRateY = 540;
constexpr int kMp4X = 286, kFormatY = 607;

// The grey level of the window's pixel (x, y), read from the screen with the ffmpeg CLI's X11
// capture; -1 when it cannot be read.
int greyAt(const std::string& display, const std::string& window, int x, int y) {
    const std::string where = vantro::testing::commandOutput(
        "DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window);
    auto field = [&](const std::string& name) {
        const auto at = where.find(name + "=");
        return at == std::string::npos ? 0 : std::atoi(where.c_str() + at + name.size() + 1);
    };
    const int left = field("X") + x, top = field("Y") + y;
    const std::string pixel = vantro::testing::commandOutput(
        "ffmpeg -nostdin -loglevel error -f x11grab -video_size 2x2 -i " + display + ".0+" +
        std::to_string(left) + "," + std::to_string(top) +
        " -frames:v 1 -pix_fmt gray -f rawvideo -");
    return pixel.size() == 4 ? static_cast<unsigned char>(pixel[0]) : -1;
}

// Waits until the pixel's grey level satisfies `wanted`, for up to `seconds`.
template <class Wanted>
bool waitForGrey(const std::string& display, const std::string& window, int x, int y, Wanted wanted,
                 int seconds) {
    for (int i = 0; i < seconds * 5; ++i) {
        if (wanted(greyAt(display, window, x, y)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Clicks on the sheet's choices, then Enter: the library gets a 720p, 60 fps MPEG-4 movie of the
// clip's length, and the choice is remembered.
TEST(ExportSheetTest, SavingAt720pAnd60FpsAsMp4FromTheSheetPutsThatMovieInTheLibrary) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    // Larger than 720p, so the sheet offers it; short, to stay quick.
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 1.5;
    clipOptions.width = 1600;
    clipOptions.height = 900;
    const std::string clip = vantro::testing::makeClip(dir, "sheet-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    const fs::path library = dir.path() / "library";
    const fs::path exports = dir.path() / "exports";
    fs::create_directories(exports);
    e2e::writeLaterLaunchSettings(config, library);

    e2e::Process app({VANTRO_APP_BINARY, "--open", clip},
                     e2e::editorEnvironment(x.display(), config, dir.path(), exports));
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "sheet-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    auto keys = [&](const std::string& k) {
        ASSERT_EQ(runCommand(xdo + "key --clearmodifiers --delay 60 " + k), 0) << k;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    ASSERT_EQ(runCommand(xdo + "mousemove --window " + window + " " + std::to_string(kSaveX) + " " +
                         std::to_string(kSaveY) + " click 1"),
              0);
    // The sheet is up when its white panel covers the editor's grey at its left edge.
    const bool up = waitForGrey(
        x.display(), window, 4, kSizeY - 40, [](int g) { return g >= 250; }, 20);
    ASSERT_TRUE(up) << "the export sheet never appeared (grey "
                    << greyAt(x.display(), window, 4, kSizeY - 40) << ")";
    for (auto [px, py] : {std::pair{k720pX, kSizeY}, {k60FpsX, kRateY}, {kMp4X, kFormatY}}) {
        ASSERT_EQ(runCommand(xdo + "mousemove --window " + window + " " + std::to_string(px) + " " +
                             std::to_string(py) + " click 1"),
                  0);
        // A chosen button turns dark (away from its text, near its left end).
        EXPECT_TRUE(waitForGrey(
            x.display(), window, px - 25, py - 12, [](int g) { return g >= 0 && g < 80; }, 10))
            << "the choice at " << px << "," << py << " was not taken";
    }
    keys("Return");

    const std::vector<fs::path> movies = e2e::waitForMovies(library, 90);
    ASSERT_EQ(movies.size(), 1u) << "no movie arrived in " << library;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string movie = movies.front().string();
    EXPECT_EQ(movies.front().extension(), ".mp4");
    EXPECT_EQ(probe(movie, "format_tags=major_brand"), "isom");
    EXPECT_EQ(probe(movie, "stream=codec_name,width,height,avg_frame_rate", "v:0"),
              "h264\n1280\n720\n60/1");
    EXPECT_EQ(probe(movie, "stream=codec_name", "a:0"), "aac");
    EXPECT_NEAR(std::stod(probe(movie, "format=duration")), 1.5, 1.0 / 30 + 0.03);

    runCommand(xdo + "windowfocus --sync " + window + " 2>/dev/null");
    runCommand(xdo + "key --clearmodifiers ctrl+q");
    EXPECT_EQ(app.wait(std::chrono::milliseconds(5000)), 0);
    SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
    auto remembered = defaults.arrayForKey("exportOptions");
    ASSERT_TRUE(remembered && remembered->size() == 4);
    EXPECT_EQ(std::get<std::string>((*remembered)[0]), "720p");
    EXPECT_EQ(std::get<long long>((*remembered)[1]), 60);
    EXPECT_EQ(std::get<std::string>((*remembered)[2]), "mp4");
}

}  // namespace
}  // namespace vantro
