// Start-up cost of the catalogue (twenty availability checks answered) and the speed of a
// verified download from a loopback server.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Music/LoopbackHttpServer.h"
#include "Music/MemoryUserDefaults.h"
#include "Music/MusicTestSupport.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundFetcher.h"
#include "Music/SoundProvider.h"
#include "Platform/OnDemandResources.h"

namespace fs = std::filesystem;
using namespace vantro;

namespace {

// Times the creation of a sound provider up to the answer of its last availability check, with and
// without making the resources object, and the download of one track over loopback HTTP. Each
// benchmark works in its own temporary folder and removes it at the end. The provider benchmarks
// first fill a cache there and install a manual main queue, which this thread has to pump for the
// checks to be delivered. The download benchmark instead blocks on a condition variable until the
// completion handler runs.
fs::path makeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantro-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

// A cache holding the first ten tracks, as after a few sessions of use.
std::shared_ptr<OnDemandResources> warmResources(const fs::path& cache) {
    std::string source = "file://" + std::string(VANTRO_BENCH_RESOURCES_DIR) + "/music-pack";
    auto odr = OnDemandResources::create({source, cache.string(), 5000});
    // The fetcher is local and goes away on return; what remains for the caller is the resources
    // object and the files in its cache folder.
    SoundFetcher fetcher(odr);
    for (size_t i = 0; i < 10; ++i)
        fetcher.fetch(soundCatalogue()[i].tag);
    return odr;
}

void waitForChecks(ManualMainQueue& queue, SoundProvider& provider) {
    // Every check ends in one published state; count them through the main queue.
    size_t answered = 0;
    // Declared after the counter its callbacks write to, so it is destroyed first.
    vantro::Lifetime observer;
    for (const auto& s : provider.sounds) {
        s->state.bind(observer, true, {kNew},
                      [&answered](const SoundState&, ObservableOptions) { ++answered; });
    }
    vantro::testing::pumpUntil(
        queue, [&] { return answered == provider.sounds.size(); }, 10);
    // Too few answers, or more than one for a sound, would make the timing meaningless, so the
    // program stops instead of reporting it.
    if (answered != provider.sounds.size())
        std::abort();
}

void BM_SoundProviderCreation(benchmark::State& state) {
    vantro::testing::ensureQtApplication();
    auto queue = std::make_shared<ManualMainQueue>();
    // The queue is installed before the resources and the provider are created, so work they post
    // goes to the queue that the wait pumps.
    setMainQueue(queue);
    fs::path dir = makeTempFolder();
    auto odr = warmResources(dir / "cache");
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // The resources are shared by the iterations here, so a new provider meets a cache that is
    // already filled.
    for (auto _ : state) {
        auto provider = std::make_shared<SoundProvider>(odr, defaults);
        waitForChecks(*queue, *provider);
        benchmark::DoNotOptimize(provider->topSounds());
    }
    setMainQueue(nullptr);
    // Releases the resources object before the folder holding its cache is deleted.
    odr.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_SoundProviderCreation)->Unit(benchmark::kMillisecond);

// The whole start: the platform's resources made too (manifest read, download thread started).
void BM_SoundProviderCreationWithResources(benchmark::State& state) {
    vantro::testing::ensureQtApplication();
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    fs::path dir = makeTempFolder();
    // The returned object is dropped; just the cached files are wanted, and each iteration opens
    // them through a new resources object.
    warmResources(dir / "cache");
    std::string source = "file://" + std::string(VANTRO_BENCH_RESOURCES_DIR) + "/music-pack";
    auto defaults = std::make_shared<MemoryUserDefaults>();
    for (auto _ : state) {
        auto odr = OnDemandResources::create({source, (dir / "cache").string(), 5000});
        auto provider = std::make_shared<SoundProvider>(odr, defaults);
        waitForChecks(*queue, *provider);
    }
    setMainQueue(nullptr);
    fs::remove_all(dir);
}
BENCHMARK(BM_SoundProviderCreationWithResources)->Unit(benchmark::kMillisecond);

// Turns the asynchronous request into a blocking call. An empty result means success; otherwise it
// carries the request's error, or a time-out after 30 s.
std::optional<ResourceError> download(OnDemandResources& odr, const std::string& tag) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::optional<ResourceError> error;
    odr.makeRequest({tag})->beginAccessingResources([&](std::optional<ResourceError> e) {
        // The handler may run on another thread, so the error and the flag are written under the
        // lock that the waiter holds when it reads them.
        std::lock_guard lock(m);
        error = std::move(e);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
        return ResourceError{"timed out"};
    return error;
}

void BM_LoopbackDownload5MB(benchmark::State& state) {
    vantro::testing::ensureQtApplication();
    fs::path dir = makeTempFolder();
    const std::string tag = "bench-track_by_loopback_vantro";
    vantro::testing::PackFiles pack;
    pack[tag] = {tag + ".mp3", vantro::testing::randomBytes(5 * 1000 * 1000, 7)};
    vantro::testing::LoopbackHttpServer server;
    // The manifest is built from the same pack entry whose bytes the next route serves, so the two
    // describe the same file. Change the bytes before this call, not after it.
    server.route("/pack/manifest.json", {200, vantro::testing::manifestFor(pack)});
    server.route("/pack/" + tag + ".mp3", {200, pack[tag].bytes});
    auto odr = OnDemandResources::create({server.baseUrl() + "/pack", (dir / "c").string(), 5000});
    for (auto _ : state) {
        state.PauseTiming();
        // Without removing the cached copy, later iterations could find the track on disk and
        // never reach the server. The timer is paused so the deletion is not counted.
        fs::remove(dir / "c" / (tag + ".mp3"));
        state.ResumeTiming();
        if (auto error = download(*odr, tag)) {
            state.SkipWithError(error->localizedDescription.c_str());
            break;
        }
    }
    // Throughput is iterations times the track's 5,000,000 bytes, so 20 iterations count as 100
    // MB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pack[tag].bytes.size()));
    // Goes before the folder removal, since the cache lies inside that folder.
    odr.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_LoopbackDownload5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
