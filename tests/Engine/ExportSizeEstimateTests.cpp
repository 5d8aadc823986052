#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/ExportSizeEstimate.h"
#include "Engine/VideoCompositor.h"
#include "EngineTestSupport.h"
#include "Media/Asset.h"
#include "Media/Player.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {
namespace fs = std::filesystem;

template <class Done>
bool runUntil(ManualMainQueue& queue, Done done, double seconds) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        if (queue.runPending() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct EstimateCase {
    const char* name;
    std::string source;  // an ffmpeg lavfi video source, 8 s
    ExportOptions options;
    double speed;  // one stroke over the middle, 1: none
};

void PrintTo(const EstimateCase& c, std::ostream* os) {
    *os << c.name;
}

class SizeEstimate : public ::testing::TestWithParam<EstimateCase> {};

// The trial's estimate against the movie the same save writes: within ±30 %.
TEST_P(SizeEstimate, IsWithinThirtyPercentOfTheSavedMovie) {
    const EstimateCase& c = GetParam();
    testing::ScopedManualQueue queue;
    testing::TempDir dir;
    testing::ScopedEnv exports("VANTRO_EXPORT_DIR", dir.file("exports"));
    const std::string clip = dir.file("clip.mp4");
    ASSERT_EQ(
        testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"" + c.source +
                            "\" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 "
                            "-c:v libx264 -preset ultrafast -crf 12 -pix_fmt yuv420p -c:a aac "
                            "-shortest \"" +
                            clip + "\""),
        0);
    EditingSession session(EditingSession::Options{});
    auto& hub = *session.redactorMediator;
    hub.videoAsset = Asset::assetWithURL(clip);
    if (c.speed != 1) {
        session.playersManager->seek(0.3);
        hub.startSpeedApplying = c.speed;
        session.playersManager->playerProgress() = 0.7;
        hub.endSpeedApplying = c.speed;
    }
    auto& compositor = *session.videoCompositor;
    compositor.setExportOptions(c.options);

    std::optional<int64_t> estimated;
    bool answered = false;
    auto estimate = ExportSizeEstimate::start(compositor, c.options, [&](auto bytes) {
        estimated = bytes;
        answered = true;
    });
    ASSERT_TRUE(estimate);
    ASSERT_TRUE(runUntil(
        *queue, [&] { return answered; }, 120));
    ASSERT_TRUE(estimated);
    estimate.reset();

    std::string movie;
    bool failed = false;
    // The export ends on its own thread: its answers come to the main queue, as the editor's do.
    compositor.export_(
        [&](const std::string& url) { mainQueue().async([&movie, url] { movie = url; }); },
        [&](const std::string&) { mainQueue().async([&failed] { failed = true; }); });
    ASSERT_TRUE(runUntil(
        *queue, [&] { return !movie.empty() || failed; }, 120));
    ASSERT_FALSE(failed);
    const double actual = static_cast<double>(fs::file_size(movie));
    const double error = (static_cast<double>(*estimated) - actual) / actual;
    std::printf("%s: estimated %lld, saved %.0f bytes (%+.1f %%)\n", c.name,
                static_cast<long long>(*estimated), actual, 100 * error);
    EXPECT_LE(std::fabs(error), 0.30) << *estimated << " against " << actual;
    // Only the saved movie is left in the export folder: the trial removed its own.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.file("exports")))
        files += e.path() != fs::path(movie);
    EXPECT_EQ(files, 0);
    session.playersManager->videoPlayer().value()->pause();
}

ExportOptions options(ExportSize size, int fps, const char* extension, ExportQuality quality) {
    ExportOptions o;
    o.size = size;
    o.frameRate = fps;
    o.container = exportContainerOfExtension(extension);
    o.quality = quality;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SizeEstimate,
    ::testing::Values(
        EstimateCase{"moving_pattern_high", "testsrc2=size=640x360:rate=30:duration=8",
                     options(ExportSize::original, 0, "mov", ExportQuality::high), 1},
        EstimateCase{"moving_pattern_480p_60fps_best", "testsrc2=size=960x540:rate=30:duration=8",
                     options(ExportSize::p480, 60, "mp4", ExportQuality::best), 1},
        EstimateCase{"noise_standard_slowed", "cellauto=s=640x360:rate=30:rule=110,format=yuv420p",
                     options(ExportSize::original, 0, "mp4", ExportQuality::standard), 0.5},
        EstimateCase{"gradient_24fps_sped_up", "gradients=s=640x360:rate=30:duration=8:speed=0.02",
                     options(ExportSize::original, 24, "mov", ExportQuality::high), 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantro
