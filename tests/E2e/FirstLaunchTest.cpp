/*
 * Drives the real program on a virtual X display and judges it by the colours of single pixels,
 * its exit code and its settings file. Launch starts the process and finds its window; Screen
 * grabs that window's picture, polls for a colour and sends clicks. Both launches in a test share
 * one temporary config directory, so what the first writes decides what the second shows. Since
 * the screen changes in its own time, steps wait for a colour before they click or go on.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Music/LoopbackHttpServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using e2e::findWindow;
using e2e::trimmed;
using vantro::testing::commandOutput;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

// Points of the default 390 × 844 screen: the onboarding button's centre and a point of it beside
// its title, the progress bar of the second page, the add-video button.
constexpr int kButtonX = 195, kButtonY = 844 - 70 - 25;
// Colours are sampled here and clicks go to the centre, where a pixel could belong to the title's
// lettering instead of the button's yellow.
constexpr int kButtonFaceX = 85;
constexpr int kSecondBarX = 195, kBarY = 25;
constexpr int kAddVideoX = 195, kAddVideoY = 318;

struct Rgb {
    // The default of -1 marks a pixel that could not be read. It is near none of the colours
    // below: even the darkest channel, 28, is 29 away, beyond both tolerances in use (12 and 20).
    int r = -1, g = -1, b = -1;
    bool near(Rgb o, int tolerance = 12) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb kWhite{255, 255, 255};
const Rgb kButtonYellow{255, 214, 10};
const Rgb kAddVideoBackground{242, 242, 246};
const Rgb kAddVideoButton{28, 28, 30};

struct Screen {
    std::string display;
    std::string window;

    // The window's picture as the X server shows it.
    std::string grab() const {
        // With --shell the tool prints KEY=value lines. They are matched by key, so their order
        // does not matter, and a missing one leaves 0, which ends in an empty picture below.
        std::istringstream geometry(
            commandOutput("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window));
        int x = 0, y = 0, w = 0, h = 0;
        for (std::string line; std::getline(geometry, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X")
                x = value;
            if (key == "Y")
                y = value;
            if (key == "WIDTH")
                w = value;
            if (key == "HEIGHT")
                h = value;
        }
        width = w;
        if (w <= 0 || h <= 0)
            return {};
        // The result is bare RGB, three bytes a pixel with no header or row padding, so a 390 ×
        // 844 window gives 987480 bytes. The position offset cuts the window out of the whole
        // display.
        return commandOutput("ffmpeg -nostdin -loglevel error -f x11grab -video_size " +
                             std::to_string(w) + "x" + std::to_string(h) + " -i " + display + "+" +
                             std::to_string(x) + "," + std::to_string(y) +
                             " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    }
    Rgb at(int x, int y) const {
        // This call must come before the index is computed, because grab() also sets `width`. For
        // the point (20, 400) in a window 390 wide the red byte is at (400 * 390 + 20) * 3 =
        // 468060.
        const std::string picture = grab();
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        if (width <= 0 || picture.size() < i + 3)
            return {};
        // Where char is signed, a byte of 255 would become -1 without the cast, and white would
        // never match.
        return {static_cast<unsigned char>(picture[i]), static_cast<unsigned char>(picture[i + 1]),
                static_cast<unsigned char>(picture[i + 2])};
    }
    // Tests the condition up to ten times a second. Time spent inside the condition is not
    // counted, and each pixel read runs two external programs, so the real wait can exceed
    // `seconds`.
    bool waitFor(const std::function<bool()>& condition, int seconds) const {
        for (int i = 0; i < seconds * 10; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void click(int x, int y) const {
        runCommand("DISPLAY=" + display + " xdotool mousemove --window " + window + " " +
                   std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    // Mutable because grab() is const yet leaves the row length here for at().
    mutable int width = 0;
};

// One run of the program with its window. `app` is initialised before the constructor body looks
// for the window, and `window` stays empty if none was found, so tests check it before using the
// screen. XDG_CONFIG_HOME leads the program to the settings under `dir`, which keeps the user's
// own settings out of the test and carries state from one Launch to the next.
struct Launch {
    e2e::Process app;
    Screen screen;
    Launch(const e2e::XServer& x, const fs::path& dir)
        : app({VANTRO_APP_BINARY},
              {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb",
               "XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_RUNTIME_DIR=" + dir.string(),
               "PULSE_SERVER=none",
               // In the sanitizer build memory errors still end the program; what it "leaks" at
               // exit belongs to D-Bus and unloaded Qt plugins.
               "ASAN_OPTIONS=detect_leaks=0"}) {
        screen.display = x.display();
        screen.window = findWindow(x.display(), "^Vantro$", 20);
    }
    int quit() {
        // The key press below names no window and so goes to whichever has the focus; --sync waits
        // until the focus has really moved.
        runCommand("DISPLAY=" + screen.display + " xdotool windowfocus --sync " + screen.window +
                   " 2>/dev/null");
        runCommand("DISPLAY=" + screen.display + " xdotool key --clearmodifiers ctrl+q");
        return app.wait(std::chrono::milliseconds(5000));
    }
};

TEST(FirstLaunchTest, SplashOnboardingThreeClicksThenTheEditorAndALaterLaunchGoesStraightThere) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    // A remote settings server that holds the first launch on the splash until it gives up.
    testing::LoopbackHttpServer server;
    server.route("/config",
                 {200, std::string(2000, ' '), testing::LoopbackHttpServer::Mode::stall});
    const fs::path conf = dir.path() / "config" / "Vantro" / "Vantro.conf";
    fs::create_directories(conf.parent_path());
    {
        // The block matters: destroying the QSettings writes the file, which must happen before
        // the program starts and reads it.
        QSettings settings(QString::fromStdString(conf.string()), QSettings::IniFormat);
        settings.setValue("remoteConfigURL", QString::fromStdString(server.baseUrl() + "/config"));
    }
    {
        Launch first(x, dir.path());
        ASSERT_TRUE(first.app.started());
        ASSERT_FALSE(first.screen.window.empty()) << "the window never appeared";
        const Screen& s = first.screen;
        // Once the hit is counted the fetch is under way, so the white seen next belongs to the
        // splash and not to a window that has yet to ask.
        ASSERT_TRUE(s.waitFor([&] { return server.hits("/config") == 1; }, 10));
        // The server holds the fetch for 5 s: the window comes up white and stays so.
        EXPECT_TRUE(s.waitFor(
            [&] { return s.at(kButtonX, kButtonY).near(kWhite) && s.at(20, 400).near(kWhite); }, 3))
            << "the white splash while fetching: " << s.at(kButtonX, kButtonY) << " "
            << s.at(20, 400);
        EXPECT_LT(server.hits("/config"), 2);

        // The long limit covers the rest of the held fetch, after which the onboarding replaces
        // the splash.
        ASSERT_TRUE(s.waitFor([&] { return s.at(kButtonFaceX, kButtonY).near(kButtonYellow); }, 15))
            << "the onboarding's button never showed: " << s.at(kButtonFaceX, kButtonY);
        EXPECT_FALSE(s.at(kSecondBarX, kBarY).near(kWhite, 20)) << "the second bar is dimmed";
        s.click(kButtonX, kButtonY);
        EXPECT_TRUE(s.waitFor([&] { return s.at(kSecondBarX, kBarY).near(kWhite, 20); }, 5))
            << "the second page's bar lights up";
        // The first click is confirmed by the second bar. Between the next two no pixel is
        // checked, so fixed pauses keep the clicks apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        s.click(kButtonX, kButtonY);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        s.click(kButtonX, kButtonY);
        // Two points are needed to recognise the editor: the dark button and the light background
        // beside it.
        EXPECT_TRUE(s.waitFor(
            [&] {
                return s.at(kAddVideoX, kAddVideoY).near(kAddVideoButton) &&
                       s.at(20, 400).near(kAddVideoBackground);
            },
            10))
            << "the editor's add-video screen: " << s.at(kAddVideoX, kAddVideoY);
        EXPECT_EQ(first.quit(), 0);
    }
    // Read only after the program has quit, so the file holds its final state. This flag is what
    // sends the next launch past the onboarding.
    EXPECT_TRUE(SettingsUserDefaults(conf.string()).boolForKey("wasShowedOnboardingKey"));

    // The first program has already ended with its block, so the search by title can only find the
    // new window.
    Launch second(x, dir.path());
    ASSERT_FALSE(second.screen.window.empty());
    const Screen& s = second.screen;
    EXPECT_TRUE(s.waitFor([&] { return s.at(kAddVideoX, kAddVideoY).near(kAddVideoButton); }, 3))
        << "straight to the editor: " << s.at(kAddVideoX, kAddVideoY);
    EXPECT_FALSE(s.at(kButtonFaceX, kButtonY).near(kButtonYellow));
    // The server counts over both launches: the single hit is the first launch's, so the second
    // added none.
    EXPECT_EQ(server.hits("/config"), 1) << "no fetch on a later launch";
    EXPECT_EQ(second.quit(), 0);
}

// The counterpart of the test above: one click of three is made, then the process is stopped. The
// flag must still be unset, which shows that it is not written when the onboarding opens or when a
// page is turned.
TEST(FirstLaunchTest, KillingTheProgramDuringTheOnboardingShowsItAgainNextTime) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    const fs::path conf = dir.path() / "config" / "Vantro" / "Vantro.conf";
    fs::create_directories(conf.parent_path());
    {
        Launch first(x, dir.path());
        ASSERT_FALSE(first.screen.window.empty());
        const Screen& s = first.screen;
        ASSERT_TRUE(
            s.waitFor([&] { return s.at(kButtonFaceX, kButtonY).near(kButtonYellow); }, 15));
        s.click(kButtonX, kButtonY);
        // Waiting for the second bar proves the click was taken, so the stop falls after the first
        // page and not before it.
        ASSERT_TRUE(s.waitFor([&] { return s.at(kSecondBarX, kBarY).near(kWhite, 20); }, 5));
        first.app.stop();  // killed on the second page
    }
    EXPECT_FALSE(SettingsUserDefaults(conf.string()).boolForKey("wasShowedOnboardingKey"));
    Launch again(x, dir.path());
    ASSERT_FALSE(again.screen.window.empty());
    const Screen& s = again.screen;
    EXPECT_TRUE(s.waitFor([&] { return s.at(kButtonFaceX, kButtonY).near(kButtonYellow); }, 15))
        << "the onboarding again";
    // The first page's button alone would not tell the pages apart, since it was clicked at the
    // same spot on each; the dimmed second bar shows that progress was not kept.
    EXPECT_FALSE(s.at(kSecondBarX, kBarY).near(kWhite, 20)) << "from its first page";
    EXPECT_EQ(again.quit(), 0);
}

}  // namespace
}  // namespace vantro
