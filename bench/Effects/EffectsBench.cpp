// apply + render of every effect on 2 render threads, at 1920×1080 and 780×440. The output time
// advances by one 30 fps frame per iteration, so the overlay effects decode their footage
// forward as in playback (their decoding is part of the figure).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"
#include "Core/Resources.h"
#include "Effects/EffectFactory.h"
#include "Imaging/Renderer.h"

namespace vantro {
namespace {

Image benchFrame(int w, int h) {
    auto p = PixelBuffer::make(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p->row(y);
        for (int x = 0; x < w; ++x) {
            row[x * 4] = static_cast<uint8_t>(x * 255 / w);
            row[x * 4 + 1] = static_cast<uint8_t>(y * 255 / h);
            row[x * 4 + 2] = static_cast<uint8_t>((x ^ y) & 255);
            row[x * 4 + 3] = 255;
        }
    }
    return Image::fromPixels(p);
}

void applyAndRender(benchmark::State& state) {
    auto effect = static_cast<Effect>(state.range(0));
    int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    setResourcesDirectory(VANTRO_BENCH_RESOURCES_DIR);
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    EffectFactory factory(w, h);
    queue->runPending();
    std::shared_ptr<EffectType> e = factory.effectFor(effect);
    Renderer renderer(2);
    Image frame = benchFrame(w, h);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    int frameIndex = 0;
    for (auto _ : state) {
        double t = (frameIndex++ % 480) / 30.0;
        Image result = e->apply(frame, t);
        bool ok = renderer.render(result, Rect::make(0, 0, w, h), w, h, out.data(), w * 4);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetLabel(title(effect).empty() ? "None" : title(effect));
    setMainQueue(nullptr);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{1920, 1080}, {780, 440}}) {
        for (Effect e : allCases())
            b->Args({static_cast<int>(e), w, h});
    }
}

BENCHMARK(applyAndRender)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vantro

BENCHMARK_MAIN();
