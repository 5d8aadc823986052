// Costs of the composition rebuild done at every stroke and of the per-frame slice lookups.

#include <benchmark/benchmark.h>

#include "Core/RedactorMediator.h"
#include "Engine/EngineTestSupport.h"
#include "Engine/PlayersManagerImpl.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositorImpl.h"

namespace vantro {
namespace {

// A 60 s video: 600 slices with 20 runs of 15 slices at alternating non-1 speeds.
struct SixtySeconds {
    // The members initialise in this order because the later ones are built from the earlier: the
    // undo manager needs the hub, the segments need both, and the compositor needs the segments.
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<UndoManager> undo = UndoManager::make(hub);
    std::shared_ptr<SegmentManagerImpl> segments = SegmentManagerImpl::make(hub, undo);
    std::shared_ptr<VideoCompositorImpl> compositor = VideoCompositorImpl::make(segments, hub);
    std::shared_ptr<Asset> asset = testing::makeFakeAsset(60.0);

    SixtySeconds() {
        hub->videoAsset = asset;
        std::vector<double> speeds(600, 1.0);
        for (int run = 0; run < 20; ++run) {
            // Run k fills slices 30k to 30k + 14: run 0 puts 0.5 on slices 0–14, run 1 puts 2.0 on
            // 30–44, and run 19 ends at 584. The 15 slices after a run keep 1.0, so two runs never
            // touch.
            for (int i = 0; i < 15; ++i)
                speeds[static_cast<size_t>(run * 30 + i)] = run % 2 ? 2.0 : 0.5;
        }
        segments->restoreSpeeds(speeds);
    }
};

void BM_MakePlayerItem60s(benchmark::State& state) {
    SixtySeconds s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.compositor->makePlayerItem(s.asset));
}
BENCHMARK(BM_MakePlayerItem60s)->Unit(benchmark::kMicrosecond);

void BM_SliceAtOutputTime600(benchmark::State& state) {
    SixtySeconds s;
    // The list is fetched once, which leaves just the lookup inside the timed loop.
    auto list = s.segments->currentSegments();
    double total = list->outputDuration();
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->sliceAtOutputTime(t));
        // One step is a frame at 30 fps. Wrapping past the end makes the lookups sweep the whole
        // list instead of repeating one slice.
        t += 1.0 / 30;
        if (t > total)
            t = 0;
    }
}
BENCHMARK(BM_SliceAtOutputTime600);

void BM_StrokePressAndRelease600(benchmark::State& state) {
    SixtySeconds s;
    // The fixture outlives the iterations, so a stroke starts from the segments and undo state
    // that earlier strokes left.
    for (auto _ : state) {
        s.segments->startApplyingSpeed(0.3, 0.5);
        s.segments->endApplyingSpeed(0.5, 0.6);
    }
}
BENCHMARK(BM_StrokePressAndRelease600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantro

BENCHMARK_MAIN();
