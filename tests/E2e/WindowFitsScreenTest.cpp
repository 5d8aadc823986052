#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using e2e::findWindow;
using e2e::windowGeometry;
using vantro::testing::commandOutput;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

constexpr int kScreenWidth = 1366, kScreenHeight = 768;
// The tab bar of the 390 × 844 screen, in points: the tabs' centres and their icons' box (black
// when the tab is selected, grey otherwise).
constexpr double kTabY = 790, kIconTop = 772, kIconBottom = 796;
constexpr double kSpeedTabX = 81, kMusicTabX = 309, kIconHalfWidth = 13;

// The screen's pixels as RGB rows, read from the X server.
std::vector<unsigned char> screenPixels(const std::string& display) {
    const std::string out =
        commandOutput("ffmpeg -loglevel error -f x11grab -video_size " +
                      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + " -i " +
                      display + " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return std::vector<unsigned char>(out.begin(), out.end());
}

// Dark (black text) pixels in the box, in screen pixels.
int darkPixels(const std::vector<unsigned char>& rgb, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(kScreenHeight, bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(kScreenWidth, right); ++x) {
            const size_t i = (static_cast<size_t>(y) * kScreenWidth + x) * 3;
            if (i + 2 < rgb.size() && rgb[i] < 90 && rgb[i + 1] < 90 && rgb[i + 2] < 90)
                ++n;
        }
    }
    return n;
}

// On a 1366 × 768 desktop the 390 × 844 screen opens scaled down: the window lies wholly on the
// desktop, keeps the screen's shape, and its tab bar is drawn and answers a click where the
// scaled drawing puts it.
TEST(WindowFitsScreenTest, OnA1366x768DesktopEveryControlIsOnScreenAndAnswers) {
    e2e::XServer x("1366x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 2.0;
    const std::string clip = vantro::testing::makeClip(dir, "fit-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    fs::create_directories(config / "Vantro");
    {
        SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
        defaults.setBool("wasShowedHelpView", true);
        defaults.setBool("wasShowedOnboardingKey", true);
    }
    e2e::Process app(
        {VANTRO_APP_BINARY, "--open", clip},
        e2e::editorEnvironment(x.display(), config, dir.path(), dir.path() / "exports"));
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "fit-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    auto g = windowGeometry(x.display(), window);
    const int left = g["X"], top = g["Y"], width = g["WIDTH"], height = g["HEIGHT"];
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left + width, kScreenWidth);
    EXPECT_LE(top + height, kScreenHeight);
    ASSERT_GT(height, 0);
    EXPECT_NEAR(static_cast<double>(width) / height, 390.0 / 844.0, 0.01);
    const double scale = static_cast<double>(height) / 844;
    EXPECT_LT(scale, 1.0);
    auto at = [&](double px, double py) {
        return std::pair<int, int>(left + static_cast<int>(px * scale),
                                   top + static_cast<int>(py * scale));
    };
    auto iconInk = [&](const std::vector<unsigned char>& rgb, double tabX) {
        const auto [l, t] = at(tabX - kIconHalfWidth, kIconTop);
        const auto [r, b] = at(tabX + kIconHalfWidth, kIconBottom);
        return darkPixels(rgb, l, t, r, b);
    };

    // The speed tab is selected, the music tab is not.
    auto before = screenPixels(x.display());
    ASSERT_FALSE(before.empty()) << "no picture of the screen";
    EXPECT_GT(iconInk(before, kSpeedTabX), 10);
    EXPECT_EQ(iconInk(before, kMusicTabX), 0);

    const auto [mx, my] = at(kMusicTabX, kTabY);
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    std::vector<unsigned char> after;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_EQ(runCommand(xdo + "mousemove " + std::to_string(mx) + " " + std::to_string(my) +
                             " click 1"),
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        after = screenPixels(x.display());
        if (iconInk(after, kMusicTabX) > 10)
            break;
    }
    EXPECT_GT(iconInk(after, kMusicTabX), 10) << "the music tab did not take the click";
    EXPECT_EQ(iconInk(after, kSpeedTabX), 0);

    runCommand(xdo + "key --clearmodifiers ctrl+q");
    EXPECT_EQ(app.wait(std::chrono::milliseconds(5000)), 0);
}

}  // namespace
}  // namespace vantro
