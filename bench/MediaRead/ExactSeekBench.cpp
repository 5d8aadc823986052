// Exact seeks on a 1080p clip with a keyframe every 2 s: the time a zero-tolerance grab takes
// from far away (seek to the keyframe before, decode forward) against decoding forward from that
// keyframe alone. Also the sequential read rate of a composition.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchClip.h"
#include "Media/Asset.h"
#include "Media/CompositionVideoReader.h"
#include "Media/ImageGenerator.h"
#include "Media/MutableComposition.h"

namespace {

using namespace vantro;
using Clock = std::chrono::steady_clock;

// Measures single-frame grabs and whole-composition reads on a generated clip whose keyframe
// positions are known in advance. For each target the seek benchmark jumps to the last frame,
// times the grab of the target, then goes to the target's keyframe and times the forward decode,
// so each seek has its own baseline. Samples are pooled over the iterations and reported as
// percentiles. The read benchmark lays the same clip on a track, slows part of it and pulls frames
// until the reader runs out.
constexpr int kFps = 30;
// 60 frames at 30 fps make the 2 s spacing, so the 600 frames hold ten groups with keyframes at 0,
// 60 and so on up to 540. The encoder command fixes both the largest and the smallest interval and
// turns scene-cut keyframes off, because the benchmark computes keyframe positions from this
// number.
constexpr int kGop = 60;
constexpr int kFrames = 600;

const std::string& clipPath() {
    static const std::string path =
        bench::keyframedClip("seek1080", 1920, 1080, kFps, kFrames, kGop);
    return path;
}

MediaTime frameTime(int frame) {
    // A frame number over the frame rate is an exact fraction, so no rounding can shift a request
    // to a neighbouring frame.
    return MediaTime::make(frame, kFps);
}

// Takes the vector by value because it sorts it. The rank is rounded to the nearest index: with
// 150 samples, q = 0.5 gives 75 and q = 0.95 gives 142 in the sorted order. An empty input yields
// 0.
double percentile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double grabSeconds(ImageGenerator& g, int frame) {
    // The pixels are checked after the clock is read. A missing frame aborts the program, as its
    // time would distort the percentiles.
    auto start = Clock::now();
    auto pixels = g.copyPixels(frameTime(frame), nullptr);
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (!pixels)
        std::abort();
    return s;
}

// Targets at various depths into their group of pictures, visited so that each lies behind the
// previous one and therefore needs a seek.
std::vector<int> seekTargets() {
    std::vector<int> targets;
    const int offsets[] = {59, 45, 30, 15, 5};
    // Walks the groups from last to first, giving 599, 585, 570, 555, 545, 539 and so on down to
    // 5: 50 targets in all.
    for (int gop = kFrames / kGop - 1; gop >= 0; --gop) {
        for (int o : offsets)
            targets.push_back(gop * kGop + o);
    }
    std::sort(targets.rbegin(), targets.rend());
    return targets;
}

void BM_ExactSeekAgainstKeyframeDecode(benchmark::State& state) {
    auto asset = Asset::assetWithURL(clipPath());
    if (!asset->firstTrack(MediaType::video)) {
        state.SkipWithError("no clip");
        return;
    }
    std::vector<double> seeks, forwards, ratios;
    for (auto _ : state) {
        auto g = ImageGenerator::make(asset);
        // With both tolerances at zero the generator must return the exact frame and may not
        // settle for a nearby keyframe.
        g->setRequestedTimeToleranceBefore(MediaTime::zero());
        g->setRequestedTimeToleranceAfter(MediaTime::zero());
        // One frame's decode and conversion, from a sequential run.
        grabSeconds(*g, 0);
        // The untimed grab of frame 0 above absorbs the start-up cost, so the average over the
        // next 30 frames reflects steady forward decoding.
        auto runStart = Clock::now();
        for (int f = 1; f <= 30; ++f)
            grabSeconds(*g, f);
        double perFrame = std::chrono::duration<double>(Clock::now() - runStart).count() / 30;

        double total = 0;
        for (int target : seekTargets()) {
            grabSeconds(*g, kFrames - 1);  // far away
            double seek = grabSeconds(*g, target);
            // Integer division rounds down to the start of the group: 585 / 60 * 60 = 540.
            int key = target / kGop * kGop;
            grabSeconds(*g, key);  // the keyframe itself, then forward only
            double forward = target == key ? 0 : grabSeconds(*g, target);
            // The forward grab starts after the keyframe has been decoded, so one average frame is
            // added to account for the keyframe itself.
            double fromKeyframe = forward + perFrame;
            seeks.push_back(seek);
            forwards.push_back(fromKeyframe);
            // A ratio of 1 means the seek cost no more than decoding from the keyframe.
            ratios.push_back(seek / fromKeyframe);
            total += seek;
        }
        // Reports just the summed seeks; the jumps away and the baseline grabs stay out of the
        // iteration time.
        state.SetIterationTime(total);
    }
    state.counters["seek_p50_ms"] = percentile(seeks, 0.5) * 1000;
    state.counters["seek_p95_ms"] = percentile(seeks, 0.95) * 1000;
    state.counters["fromKey_p50_ms"] = percentile(forwards, 0.5) * 1000;
    state.counters["fromKey_p95_ms"] = percentile(forwards, 0.95) * 1000;
    state.counters["ratio_p50"] = percentile(ratios, 0.5);
    state.counters["ratio_p95"] = percentile(ratios, 0.95);
}
BENCHMARK(BM_ExactSeekAgainstKeyframeDecode)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Sequential output frames of a composition with a slowed middle, at full size and at a preview
// size.
void BM_SequentialCompositionRead(benchmark::State& state) {
    auto asset = Asset::assetWithURL(clipPath());
    auto source = asset->firstTrack(MediaType::video);
    if (!source) {
        state.SkipWithError("no clip");
        return;
    }
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    if (!track->insertTimeRange(source->timeRange, source, MediaTime::zero())) {
        state.SkipWithError("the clip cannot be laid on a track");
        return;
    }
    // Stretches seconds 2–4 to four seconds, which turns the 20 s clip into 22 s of output.
    track->scaleTimeRange({MediaTime::make(2, 1), MediaTime::make(2, 1)}, MediaTime::make(4, 1));
    int64_t frames = 0;
    for (auto _ : state) {
        auto reader = CompositionVideoReader::make(c, MediaTime::make(1, kFps));
        // An argument of 0 leaves the reader at full size; 400 bounds the frame to a 400 × 400
        // box.
        if (state.range(0) > 0)
            reader->setMaximumSize(
                {static_cast<double>(state.range(0)), static_cast<double>(state.range(0))});
        // A null frame marks the end of the composition. The reader is made inside the loop, so
        // its start-up counts towards the rate.
        while (auto f = reader->nextFrame()) {
            benchmark::DoNotOptimize(f->pixels);
            ++frames;
        }
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequentialCompositionRead)
    ->Arg(0)
    ->Arg(400)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
