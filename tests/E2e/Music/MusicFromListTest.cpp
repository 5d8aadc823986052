#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Music/SoundCatalogue.h"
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

// Where things are on the default 390 × 844 screen, in points.
constexpr int kSaveX = 354, kSaveY = 59;           // the navigation bar's save button
constexpr int kMusicTabX = 309, kMusicTabY = 790;  // the third tab
constexpr int kStripY = 537 + 224 - 16 - 40;       // the middle of the strip's tiles
constexpr int kMusicSliderY = 537 + 35 + 15 + 53 + 15;
constexpr int kSliderLeft = 81 + 13, kSliderRight = 390 - 34 - 13;
constexpr int kListFirstRowY = 88 + 64 + 32;  // under the bar and the "From a file…" row
constexpr int kRowStateX = 38, kRowUseX = 390 - 16 - 32;

// SECONDS of PATH's sound from START as mono 8 kHz floats.
std::vector<float> monoSamples(const std::string& path, double start, double seconds) {
    std::string raw = commandOutput("ffmpeg -nostdin -loglevel error -ss " + std::to_string(start) +
                                    " -t " + std::to_string(seconds) + " -i \"" + path +
                                    "\" -vn -ac 1 -ar 8000 -f f32le -");
    std::vector<float> out(raw.size() / sizeof(float));
    std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
    return out;
}

double rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x)
        s += static_cast<double>(v) * v;
    return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

// The best normalised correlation of A with B shifted by up to MAXLAG samples either way (the
// encoders' delays), and the gain of A against B at that shift.
std::pair<double, double> bestCorrelation(const std::vector<float>& a, const std::vector<float>& b,
                                          int maxLag) {
    double best = -1, gain = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            long j = static_cast<long>(i) + lag;
            if (j < 0 || j >= static_cast<long>(b.size()))
                continue;
            ab += static_cast<double>(a[i]) * b[j];
            aa += static_cast<double>(a[i]) * a[i];
            bb += static_cast<double>(b[j]) * b[j];
        }
        if (aa > 0 && bb > 0 && ab / std::sqrt(aa * bb) > best) {
            best = ab / std::sqrt(aa * bb);
            gain = std::sqrt(aa / bb);
        }
    }
    return {best, gain};
}

TEST(MusicFromListTest, ATrackTakenFromTheListIsTheSavedMoviesSoundAtTheSlidersVolume) {
    e2e::XServer x;
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 3.0;
    clipOptions.toneHz = 1000;
    const std::string clip = vantro::testing::makeClip(dir, "music-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    const fs::path library = dir.path() / "library";
    fs::create_directories(config / "Vantro");
    {
        SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
        defaults.setArray("photoLibraryFolder", {DefaultsValue(library.string())});
        defaults.setBool("wasShowedHelpView", true);
        defaults.setBool("wasShowedOnboardingKey", true);  // a later launch: no onboarding
    }
    std::vector<std::string> environment =
        e2e::editorEnvironment(x.display(), config, dir.path(), dir.path() / "exports");
    environment.push_back("XDG_CACHE_HOME=" + (dir.path() / "cache").string());
    e2e::Process app({VANTRO_APP_BINARY, "--open", clip}, environment);
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "music-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    auto clickAt = [&](int px, int py) {
        ASSERT_EQ(runCommand(xdo + "mousemove --window " + window + " " + std::to_string(px) + " " +
                             std::to_string(py) + " click 1"),
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };

    // The music tab, the strip scrolled to its end where "More" is, and the first row of the
    // list downloaded. On a busy machine a step can land before the window is ready for it, so
    // the whole approach is repeated until the track is in the cache (a repeated step lands on
    // nothing that changes the outcome).
    const SoundCatalogueRow& track = soundCatalogue()[10];
    const fs::path cached = dir.path() / "cache" / "vantro" / "music-pack" / (track.tag + ".mp3");
    for (int attempt = 0; attempt < 6 && !fs::exists(cached); ++attempt) {
        clickAt(kMusicTabX, kMusicTabY);
        runCommand(xdo + "mousemove --window " + window + " 200 " + std::to_string(kStripY));
        for (int i = 0; i < 14; ++i)
            runCommand(xdo + "click 5");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clickAt(390 - 16 - 33, kStripY);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the list slides in
        clickAt(kRowStateX, kListFirstRowY);
        for (int i = 0; i < 40 && !fs::exists(cached); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(cached)) << "the track never arrived in the cache";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    clickAt(kRowUseX, kListFirstRowY);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the list slides away

    // The first track moved the sliders to video 0 and music 1; the music slider goes to half.
    clickAt(kSliderLeft + (kSliderRight - kSliderLeft) / 2, kMusicSliderY);

    clickAt(kSaveX, kSaveY);
    // The export sheet: Enter saves with its choice.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);
    // The library permission question, drawn in the window: Enter answers "Allow".
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(runCommand(xdo + "key --clearmodifiers Return"), 0);
    const std::vector<fs::path> movies = e2e::waitForMovies(library, 60);
    ASSERT_EQ(movies.size(), 1u) << "no movie arrived in " << library;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string movie = movies.front().string();

    // The saved sound is the track from its start, at half its level, without the clip's tone.
    const std::string packFile =
        std::string(VANTRO_TEST_RESOURCES_DIR) + "/music-pack/" + track.tag + ".mp3";
    auto saved = monoSamples(movie, 0.5, 2.0);
    auto music = monoSamples(packFile, 0.5, 2.0);
    auto tone = monoSamples(clip, 0.5, 2.0);
    ASSERT_GT(saved.size(), 8000u);
    auto [withMusic, gain] = bestCorrelation(saved, music, 400);
    auto [withTone, toneGain] = bestCorrelation(saved, tone, 40);
    (void)toneGain;
    EXPECT_GT(withMusic, 0.9) << "the saved sound is not the track";
    EXPECT_NEAR(gain, 0.5, 0.1) << "the saved music is not at the slider's volume";
    EXPECT_LT(std::abs(withTone), 0.2) << "the video's own sound is heard at volume 0";
    EXPECT_GT(rms(saved), 0.01);

    runCommand(xdo + "windowfocus --sync " + window + " 2>/dev/null");
    runCommand(xdo + "key --clearmodifiers ctrl+q");
    EXPECT_EQ(app.wait(std::chrono::milliseconds(5000)), 0);
}

}  // namespace
}  // namespace vantro
