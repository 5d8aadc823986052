// Dragging the playhead over a 1080p and a 4K clip (keyframe every 2 s) with the real player:
// from each drag position to the first picture shown for it (above 1080p the keyframe on the
// way; at 1080p the exact frame itself) and to its exact frame, beside an exact seek to the same
// place. Positions lie behind one another, so each needs a seek. Budget: a picture within 100 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "BenchClip.h"
#include "Media/Asset.h"
#include "Media/AudioOutputClockOnly.h"
#include "Media/MutableComposition.h"
#include "Media/PlayerImpl.h"
#include "Media/PlayerItem.h"
#include "Media/VideoSink.h"

namespace {

using namespace vantro;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 30;
constexpr int kGop = 60;
constexpr int kFrames = 300;

std::string clipPath(int width, int height) {
    return bench::keyframedClip("scrub" + std::to_string(height), width, height, kFps, kFrames,
                                kGop);
}

double percentile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The preview: a picture the size of the editor's, noting when each one comes.
class TimedSink final : public VideoSink {
  public:
    Size renderPixelSize() const override { return {780, 440}; }
    void present(std::shared_ptr<const PixelBuffer>, MediaTime) override {
        std::lock_guard lock(mutex_);
        times_.push_back(Clock::now());
        changed_.notify_all();
    }
    size_t count() {
        std::lock_guard lock(mutex_);
        return times_.size();
    }
    // When picture `index` (0-based) came; nullopt when it did not within `seconds`.
    std::optional<Clock::time_point> waitFor(size_t index, double seconds) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                               [&] { return times_.size() > index; }))
            return std::nullopt;
        return times_[index];
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> times_;
};

void BM_DragToPicture(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    auto asset = Asset::assetWithURL(clipPath(height * 16 / 9, height));
    auto source = asset->firstTrack(MediaType::video);
    if (!source) {
        state.SkipWithError("no clip");
        return;
    }
    MutableComposition composition;
    auto track = composition.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    if (!track->insertTimeRange({MediaTime::zero(), asset->duration()}, source, MediaTime::zero()))
        return state.SkipWithError("the clip cannot be laid on a track");
    PlayerParts parts = PlayerParts::defaults();
    parts.audioOutput = std::make_shared<AudioOutputClockOnly>(48000);
    auto player = std::make_shared<PlayerImpl>(PlayerItem::make(composition), parts);
    auto sink = std::make_shared<TimedSink>();
    player->setVideoSink(sink);
    sink->waitFor(0, 10);
    const bool coarseExpected =
        source->naturalSize.width * source->naturalSize.height > parts.keyframeFirstAbovePixels;

    std::vector<double> first, exact, plain;
    const int offsets[] = {55, 40, 25, 10};
    for (auto _ : state) {
        double total = 0;
        for (int gop = kFrames / kGop - 1; gop >= 0; --gop) {
            for (int o : offsets) {
                const MediaTime at = MediaTime::make(gop * kGop + o, kFps);
                // An exact seek there first (from the clip's end), then the drag (from its end).
                for (bool drag : {false, true}) {
                    const size_t away = sink->count();
                    player->seek(MediaTime::make(kFrames - 1, kFps));
                    sink->waitFor(away, 5);
                    const size_t before = sink->count();
                    const auto start = Clock::now();
                    if (drag)
                        player->seek(at, MediaTime::positiveInfinity(), MediaTime::zero());
                    else
                        player->seek(at);
                    auto shown = sink->waitFor(before, 5);
                    auto last = drag && coarseExpected ? sink->waitFor(before + 1, 5) : shown;
                    if (!shown || !last)
                        return state.SkipWithError("no picture");
                    auto ms = [&](Clock::time_point t) {
                        return std::chrono::duration<double, std::milli>(t - start).count();
                    };
                    (drag ? exact : plain).push_back(ms(*last));
                    if (drag)
                        first.push_back(ms(*shown));
                    total += ms(*last) / 1000;
                }
            }
        }
        state.SetIterationTime(total);
    }
    state.counters["first_p50_ms"] = percentile(first, 0.5);
    state.counters["first_p95_ms"] = percentile(first, 0.95);
    state.counters["reference_first_p50_ms"] = 100;
    state.counters["reference_first_p95_ms"] = 100;
    state.counters["exact_p50_ms"] = percentile(exact, 0.5);
    state.counters["exact_p95_ms"] = percentile(exact, 0.95);
    state.counters["reference_exact_p50_ms"] = percentile(plain, 0.5);
    state.counters["reference_exact_p95_ms"] = percentile(plain, 0.95);
}
BENCHMARK(BM_DragToPicture)
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
