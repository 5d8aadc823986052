// Frame renders of the recipes every preview and exported frame goes through. The argument is
// the renderer's thread count: run with --benchmark_filter to pick one.

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <memory>
#include <vector>

#include "Imaging/Filter.h"
#include "Imaging/Image.h"
#include "Imaging/PlanarConversion.h"
#include "Imaging/Renderer.h"

namespace vantro {
namespace {

// Builds synthetic frames, RGBA or planar, wraps them in image recipes and times how long a
// renderer takes to turn the recipe into pixels. The recipe is composed before the timed loop and
// the output buffers are reused, so an iteration is one render and no set-up. The RGBA benchmarks
// share one loop, the planar-output ones repeat it with three destination planes, and one
// benchmark times the planar-to-RGBA conversion without a renderer. Frame contents are computed
// from pixel positions, which makes runs comparable.
std::shared_ptr<PixelBuffer> frame(int w, int h) {
    auto p = PixelBuffer::make(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p->row(y);
        for (int x = 0; x < w; ++x) {
            row[4 * x + 0] = static_cast<uint8_t>(x);
            row[4 * x + 1] = static_cast<uint8_t>(y);
            row[4 * x + 2] = static_cast<uint8_t>(x ^ y);
            row[4 * x + 3] = 255;
        }
    }
    return p;
}

// The crop-and-zoom every effect ends with: 45 px off the short side, proportionally more off
// the long one, scaled back to the frame size.
Image zoomIn(const Image& image, double w, double h) {
    // The crop keeps the frame's aspect ratio, so one scale restores both sides. For 1920 × 1080,
    // tx = 1920 * 45 / 1080 = 80 and ty = 45; the 1760 × 990 rest is scaled by 1920 / 1760 ≈ 1.091
    // back to 1920 × 1080. For 1080 × 1920 the two insets swap.
    double tx = h > w ? 45 : w * 45 / h, ty = h > w ? h * 45 / w : 45;
    double scale = w / (w - 2 * tx);
    return image.cropped(Rect::make(tx, ty, w - 2 * tx, h - 2 * ty))
        .translated(-tx, -ty)
        .scaled(scale, scale);
}

Image blend(const char* name, const Image& fg, const Image& bg) {
    // The name must be one that yields a filter with an output image, since both results are
    // dereferenced directly. The foreground goes in as the input image, so swapping the arguments
    // changes which picture lies on top.
    return *Filter::make(name, {{"inputImage", fg}, {"inputBackgroundImage", bg}})->outputImage();
}

// Four half-size tiles composited over the frame, a stretched tint multiplied over them, zoom.
Image colorPopChain(const Image& f, double w, double h) {
    auto tint = PixelBuffer::make(64, 36);
    for (size_t i = 0; i < tint->data.size(); i += 4) {
        // i counts bytes and moves four at a time, so red climbs by 28 per pixel and wraps at 256,
        // while blue changes slowly. Alpha stays 255, which keeps the tint opaque.
        tint->data[i] = static_cast<uint8_t>(i * 7);
        tint->data[i + 1] = 180;
        tint->data[i + 2] = static_cast<uint8_t>(i / 3);
        tint->data[i + 3] = 255;
    }
    // The 64 × 36 tint grows by 30 both ways for a 1920 × 1080 frame. At 780 × 440 the factors
    // differ slightly, about 12.19 and 12.22, so the tint still covers the frame exactly.
    Image stretched = Image::fromPixels(tint).scaled(w / 64, h / 36);
    Image tile = f.scaled(0.5, 0.5);
    Image r = f;
    // The offsets pair up by index and put one half-size tile in each quarter of the frame. Each
    // pass takes the previous result as its background, so the recipe grows to four nested
    // composites before the tint is added.
    const double ox[4] = {0, 0, w / 2, w / 2}, oy[4] = {0, h / 2, h / 2, 0};
    for (int i = 0; i < 4; ++i)
        r = blend("CISourceAtopCompositing", tile.translated(ox[i], oy[i]), r);
    r = blend("CIMultiplyBlendMode", stretched, r);
    return zoomIn(r, w, h);
}

void renderLoop(benchmark::State& state, const Image& image, int w, int h) {
    // The renderer is made once per run with the thread count from the benchmark's argument, so
    // creating it is not timed.
    Renderer renderer(static_cast<int>(state.range(0)));
    auto out = PixelBuffer::make(w, h);
    for (auto _ : state) {
        renderer.render(image, Rect::make(0, 0, w, h), w, h, out->data.data(), out->stride);
        benchmark::DoNotOptimize(out->data.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Zoom1080p(benchmark::State& state) {
    Image f = Image::fromPixels(frame(1920, 1080));
    renderLoop(state, zoomIn(f, 1920, 1080), 1920, 1080);
}

// The export's path: the zoom written straight into 4:2:0 planes.
void BM_Zoom1080pYUV(benchmark::State& state) {
    const int w = 1920, h = 1080;
    Image image = zoomIn(Image::fromPixels(frame(w, h)), w, h);
    Renderer renderer(static_cast<int>(state.range(0)));
    // In 4:2:0 each chroma plane has half the width and half the height: 2,073,600 luma bytes for
    // 1920 × 1080, 518,400 for U and the same for V, with chroma rows of 960 bytes.
    std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4);
    for (auto _ : state) {
        renderer.renderYUV420(image, Rect::make(0, 0, w, h), w, h, y.data(), w, u.data(), w / 2,
                              v.data(), w / 2);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations());
}

std::shared_ptr<PlanarPicture> planarFrame(int w, int h) {
    auto planes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 3 / 2);
    for (size_t i = 0; i < planes->size(); ++i)
        (*planes)[i] = static_cast<uint8_t>(i * 31 / 7);
    auto picture = std::make_shared<PlanarPicture>();
    picture->width = w;
    picture->height = h;
    picture->planes[0] = planes->data();
    // The planes lie back to back in one buffer of w * h * 3 / 2 bytes: Y from 0, U from w * h, V
    // from w * h * 5 / 4. For 1920 × 1080 these are 0, 2,073,600 and 2,592,000 of 3,110,400 bytes.
    // Width and height must be even for this to fit.
    picture->planes[1] = planes->data() + w * h;
    picture->planes[2] = planes->data() + w * h * 5 / 4;
    picture->strides[0] = w;
    picture->strides[1] = picture->strides[2] = w / 2;
    // The plane pointers are raw addresses inside the vector. Sharing ownership here keeps them
    // valid after this function returns.
    picture->owner = planes;
    return picture;
}

// The same from a decoded picture's own planes (the direct path, no colours in between).
void BM_Zoom1080pPlanar(benchmark::State& state) {
    const int w = 1920, h = 1080;
    Image image = zoomIn(Image::fromPlanar(planarFrame(w, h)), w, h);
    Renderer renderer(static_cast<int>(state.range(0)));
    std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4);
    for (auto _ : state) {
        renderer.renderYUV420(image, Rect::make(0, 0, w, h), w, h, y.data(), w, u.data(), w / 2,
                              v.data(), w / 2);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// A phone's upright video: the coded 1920 × 1080 picture turned a quarter, zoomed, 1080 × 1920.
void BM_ZoomPortraitPlanar(benchmark::State& state) {
    const int w = 1080, h = 1920;
    // The coded picture is 1920 wide, hence the swapped arguments. The transform sends (x, y) to
    // (1080 - y, x): the corner (0, 0) lands on (1080, 0) and (1920, 1080) on (0, 1920). Without
    // the shift by w the turned picture would lie at negative x.
    Image upright = Image::fromPlanar(planarFrame(h, w))
                        .transformed(AffineTransform{0, 1, -1, 0, double(w), 0});
    Image image = zoomIn(upright, w, h);
    Renderer renderer(static_cast<int>(state.range(0)));
    std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4);
    for (auto _ : state) {
        renderer.renderYUV420(image, Rect::make(0, 0, w, h), w, h, y.data(), w, u.data(), w / 2,
                              v.data(), w / 2);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// A decoded picture turned into colours for a recipe that needs them (every effect but the zoom).
void BM_PlanarToRGBA1080p(benchmark::State& state) {
    auto picture = planarFrame(1920, 1080);
    // There is no renderer here to carry the thread count, so the arena sets the limit for oneTBB
    // work started inside execute. It is made once, outside the timing.
    tbb::task_arena arena(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        arena.execute([&] { benchmark::DoNotOptimize(imaging::planarToRGBA(*picture)); });
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ColorPopChain1080p(benchmark::State& state) {
    Image f = Image::fromPixels(frame(1920, 1080));
    renderLoop(state, colorPopChain(f, 1920, 1080), 1920, 1080);
}

void BM_ColorPopChain780x440(benchmark::State& state) {
    Image f = Image::fromPixels(frame(780, 440));
    renderLoop(state, colorPopChain(f, 780, 440), 780, 440);
}

// Wall time is what matters with more than one thread: the calling thread's CPU time would leave
// out work done on the others.
BENCHMARK(BM_Zoom1080p)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zoom1080pYUV)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zoom1080pPlanar)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomPortraitPlanar)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanarToRGBA1080p)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorPopChain1080p)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorPopChain780x440)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vantro

BENCHMARK_MAIN();
