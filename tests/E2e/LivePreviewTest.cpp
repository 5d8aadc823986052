#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

// The preview as a viewer sees and hears it, with a real sound server. LivePreviewMeasure.py
// starts its own Xvfb and null-sink PulseAudio (48 kHz), plays a generated 30 fps clip (a white
// flash and a 1 kHz beep at the same instants every 0.5 s, the frame number in a band) in the
// real program, holds the apply button with real X events, and records the window and the sink's
// monitor in one ffmpeg. Beside the program a control window flashes with a 3 kHz beep placed
// exactly where the sound server says it is heard, on the same recording: each offset is taken
// relative to the control's, so the recorder's own error drops out.
// What the timing must hold. These tests run with no other test beside them. The sanitizer build
// runs the program several times slower: there it checks that nothing breaks while playing and
// painting, and the timing only that it stays roughly in step.
struct TimingBounds {
    double minFps, maxSkips, maxMeanMs, maxSdMs, maxStillMs;
};
#if defined(__SANITIZE_ADDRESS__)
constexpr TimingBounds kBounds{27.0, 3, 20.0, 30.0, 200.0};
#else
constexpr TimingBounds kBounds{29.0, 0, 10.0, 10.0, 100.0};
#endif

class LivePreview : public ::testing::Test {
  protected:
    using Figures = std::map<std::string, double>;

    static bool toolsPresent() {
        return runCommand(
                   "command -v python3 ffmpeg ffprobe pulseaudio pactl xdotool Xvfb "
                   ">/dev/null 2>&1") == 0;
    }

    // Runs the measurement with a stroke ("fast": 3×, "slow": 0.3×, "none") held after some plain
    // play; `extra` goes to the tool as it is.
    Figures measure(const std::string& stroke, const std::string& extra = "") {
        const std::string summary = dir_.file("summary-" + stroke + ".txt");
        const std::string tool =
            (fs::path(VANTRO_SOURCE_DIR) / "tests" / "E2e" / "LivePreviewMeasure.py").string();
        const std::string cmd = "python3 \"" + tool + "\" --players vantro --vantro \"" +
                                std::string(VANTRO_APP_BINARY) + "\" --stroke " + stroke +
                                " --seconds 8 " + extra + " --summary \"" + summary + "\" >\"" +
                                dir_.file("log-" + stroke + ".txt") + "\" 2>&1";
        EXPECT_EQ(runCommand(cmd), 0) << "the measurement did not run: " << cmd;
        Figures figures;
        std::ifstream in(summary);
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                figures[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
        }
        return figures;
    }

    // The sound keeps in step with the picture: the offsets (each against the control's around
    // it, which are the recorder's own error) are read from 120 fps grabs, 8.3 ms apart, and on
    // two busy cores a paint now and then comes two or three grabs late: the spread allows one.
    static void expectInStep(Figures& f, const std::string& part, int minPairs) {
        ASSERT_GE(f["vantro." + part + ".pairs"], minPairs) << part << ": too few flash-beep pairs";
        EXPECT_LE(std::abs(f["vantro." + part + ".offset_mean_ms"]), kBounds.maxMeanMs) << part;
        EXPECT_LE(f["vantro." + part + ".offset_sd_ms"], kBounds.maxSdMs) << part;
    }

    // The 1× part of every run: every source frame shows, none is skipped, and the sound is in
    // step within 10 ms.
    static void expectEveryFrameAt1x(Figures& f) {
        ASSERT_TRUE(f.count("vantro.1x.recorder_ms")) << "the control window was not recorded";
        EXPECT_GE(f["vantro.1x.fps"], kBounds.minFps);
        EXPECT_LE(f["vantro.1x.skips"], kBounds.maxSkips);
        expectInStep(f, "1x", 4);
    }

    TempDir dir_;
};

TEST_F(LivePreview, EveryFrameShowsAndAFastStrokeNeverStallsThePicture) {
    if (!toolsPresent())
        GTEST_SKIP() << "python3, ffmpeg, PulseAudio, xdotool or Xvfb is missing";
    Figures f = measure("fast");
    ASSERT_FALSE(f.empty()) << "no figures: see " << dir_.file("log-fast.txt");
    expectEveryFrameAt1x(f);
    // At 3× every third source frame shows: new pictures keep coming at the frame rate, and the
    // picture never stands still for long.
    EXPECT_GE(f["vantro.stroke.fps"], kBounds.minFps);
    EXPECT_LE(f["vantro.stroke.still_max_ms"], kBounds.maxStillMs);
    expectInStep(f, "stroke", 4);
}

TEST_F(LivePreview, EveryFrameShowsAndASlowStrokeSkipsNone) {
    if (!toolsPresent())
        GTEST_SKIP() << "python3, ffmpeg, PulseAudio, xdotool or Xvfb is missing";
    Figures f = measure("slow");
    ASSERT_FALSE(f.empty()) << "no figures: see " << dir_.file("log-slow.txt");
    expectEveryFrameAt1x(f);
    // At 0.3× a source frame stays 1 / (30 × 0.3) s: 9 new pictures a second, none skipped.
    EXPECT_GE(f["vantro.stroke.fps"], 8.5);
    EXPECT_LE(f["vantro.stroke.skips"], kBounds.maxSkips);
    // A flash every 1.7 s of the hold.
    expectInStep(f, "stroke", 2);
}

// The sound server is asked for a 200 ms stream buffer: what it holds is not counted as heard, so
// the picture waits for the sound as it does with the default buffer.
TEST_F(LivePreview, TheSoundStaysInStepWithALargeDeviceBuffer) {
    if (!toolsPresent())
        GTEST_SKIP() << "python3, ffmpeg, PulseAudio, xdotool or Xvfb is missing";
    Figures f = measure("none", "--client-latency 200");
    ASSERT_FALSE(f.empty()) << "no figures: see " << dir_.file("log-none.txt");
    expectEveryFrameAt1x(f);
}

}  // namespace
}  // namespace vantro
