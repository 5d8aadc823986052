#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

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

// The save button's centre in the window, in points (the navigation bar's right button).
constexpr int kSaveX = 354;
constexpr int kSaveY = 59;

// The first frame of PATH as 320x180 grey bytes, through the ffmpeg FILTER first.
std::string greyFrame(const std::string& path, const std::string& filter) {
    return commandOutput("ffmpeg -nostdin -loglevel error -i \"" + path + "\" -frames:v 1 -vf \"" +
                         filter + (filter.empty() ? "" : ",") +
                         "scale=320:180,format=gray\" -f rawvideo -");
}

// Mean absolute difference per byte, from 0 for equal pictures to 255. Pictures of unequal size,
// or empty ones from a failed ffmpeg run, give 1e9, so they can't pass for a match.
double meanDifference(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    // The bytes go through unsigned char because plain char may be signed: 250 and 5 differ by
    // 245, but would read as -6 and 5, only 11 apart.
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                        static_cast<int>(static_cast<unsigned char>(b[i])));
    return sum / static_cast<double>(a.size());
}

TEST(SaveFromWindowTest, SaveButtonAndPermissionDialogPutTheMovieInTheLibrary) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 2.5;
    const std::string clip = vantro::testing::makeClip(dir, "e2e-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    const fs::path library = dir.path() / "library";
    const fs::path exports = dir.path() / "exports";
    fs::create_directories(config / "Vantro");
    fs::create_directories(exports);
    {
        SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
        defaults.setArray("photoLibraryFolder", {DefaultsValue(library.string())});
        defaults.setBool("wasShowedHelpView", true);
        defaults.setBool("wasShowedOnboardingKey", true);  // a later launch: no onboarding
    }

    e2e::Process app({VANTRO_APP_BINARY, "--open", clip},
                     e2e::editorEnvironment(x.display(), config, dir.path(), exports));
    ASSERT_TRUE(app.started());
    // The title names the file once the video is loaded.
    const std::string window = findWindow(x.display(), "e2e-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    ASSERT_EQ(runCommand(xdo + "mousemove --window " + window + " " + std::to_string(kSaveX) + " " +
                         std::to_string(kSaveY) + " click 1"),
              0);
    // The export sheet opens with the remembered choice; Enter saves with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);

    // The library permission question is drawn in the window with "Allow" taking the keys; the
    // window handles the keys in order, so Enter reaches the question the first one opened.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);

    const std::vector<fs::path> movies = e2e::waitForMovies(library, 60);
    ASSERT_EQ(movies.size(), 1u) << "no movie arrived in " << library;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string movie = movies.front().string();
    EXPECT_NEAR(std::stod(probe(movie, "format=duration")), 2.5, 0.15);
    EXPECT_EQ(probe(movie, "stream=width,height", "v:0"), "320\n180");
    // Every frame is shown enlarged about its centre: the saved picture matches a centre crop of
    // the source scaled up far better than the whole source frame.
    const std::string saved = greyFrame(movie, "");
    const double whole = meanDifference(saved, greyFrame(clip, ""));
    double best = whole;
    int bestWidth = 320;
    for (int width = 300; width >= 120; width -= 10) {
        const int height = width * 180 / 320;
        const std::string crop = "crop=" + std::to_string(width) + ":" + std::to_string(height);
        const double d = meanDifference(saved, greyFrame(clip, crop));
        if (d < best) {
            best = d;
            bestWidth = width;
        }
    }
    EXPECT_LT(bestWidth, 300) << "the saved picture is not enlarged";
    EXPECT_LT(best, whole * 0.6) << "best crop " << bestWidth << ": " << best << " against "
                                 << whole;
    // The library permission is kept.
    SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
    auto status = defaults.arrayForKey("photoLibraryAddOnlyStatus");
    ASSERT_TRUE(status && !status->empty());
    EXPECT_EQ(std::get<std::string>(status->front()), "authorized");

    // Ctrl+Q closes the window and ends the program.
    runCommand(xdo + "windowfocus --sync " + window + " 2>/dev/null");
    runCommand(xdo + "key --clearmodifiers ctrl+q");
    EXPECT_EQ(app.wait(std::chrono::milliseconds(5000)), 0);
}

}  // namespace
}  // namespace vantro
