// Real-time preview and exact-seek latency of the player on generated clips (1080p, 1080p60, 4K).
//   vantro_playback_bench --benchmark_filter=...   (taskset -c 0,1 for the two-core figures)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Media/Asset.h"
#include "Media/AudioOutputClockOnly.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MutableComposition.h"
#include "Media/PlayerImpl.h"
#include "Media/PlayerItem.h"
#include "Media/PlayerReaper.h"
#include "Media/PlayerSourceFile.h"
#include "Media/VideoComposition.h"

namespace vantro {
namespace {

using Clock = std::chrono::steady_clock;

// A 10 s clip with sound and a keyframe every 2 s, made once per run.
std::string clipOf(int width, int height, int fps) {
    auto dir = std::filesystem::temp_directory_path() / "vantro-playback-bench";
    std::filesystem::create_directories(dir);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    std::string file = (dir / ("clip" + size + "p" + rate + ".mp4")).string();
    if (!std::filesystem::exists(file)) {
        std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + size +
                          ":rate=" + rate +
                          ":duration=10 -f lavfi -i sine=frequency=440:sample_rate=48000:"
                          "duration=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g " +
                          std::to_string(2 * fps) + " -keyint_min " + std::to_string(2 * fps) +
                          " -sc_threshold 0 -c:a aac -ac 2 \"" + file + "\"";
        if (std::system(cmd.c_str()) != 0)
            std::abort();
    }
    return file;
}

const std::string& clip1080() {
    static const std::string path = clipOf(1920, 1080, 30);
    return path;
}

// The zoom effect's work: crop 80 × 45 px off the edges and scale back to the full frame.
VideoCompositionHandler zoomHandler(Size size) {
    // The size is captured by value because the handler runs after zoomHandler has returned.
    return [size](const VideoCompositionRequest& request) {
        // For 1920 × 1080 the inner rectangle is 1760 × 990, and both axes scale by 1920 / 1760 =
        // 1080 / 990 ≈ 1.09, so the picture keeps its shape. The shift by (-80, -45) brings the
        // crop's corner to the origin before scaling.
        Rect inner = Rect::make(80, 45, size.width - 160, size.height - 90);
        return request.sourceImage.cropped(inner).translated(-80, -45).scaled(
            size.width / inner.width, size.height / inner.height);
    };
}

class CountingSink final : public VideoSink {
  public:
    explicit CountingSink(Size size) : size_(size) {}
    Size renderPixelSize() const override { return size_; }
    void present(std::shared_ptr<const PixelBuffer>, MediaTime time) override {
        std::lock_guard lock(mutex_);
        ++presented_;
        last_ = time;
        lastAt_ = Clock::now();
        if (!(time == firstTime_))
            firstAt_ = lastAt_;
        firstTime_ = time;
        changed_.notify_all();
    }
    int presented() {
        std::lock_guard lock(mutex_);
        return presented_;
    }
    // Waits for a frame at `time` to be presented; false after 10 s.
    bool waitFor(MediaTime time) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return presented_ > 0 && last_ == time; });
    }
    // When the latest picture was presented, and the first of those in a row for its time.
    Clock::time_point lastPresented() {
        std::lock_guard lock(mutex_);
        return lastAt_;
    }
    Clock::time_point firstPresentedForItsTime() {
        std::lock_guard lock(mutex_);
        return firstAt_;
    }
    // The next picture starts a new row, whatever its time.
    void startRow() {
        std::lock_guard lock(mutex_);
        firstTime_ = MediaTime::invalid();
    }

  private:
    Size size_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int presented_ = 0;
    MediaTime last_ = MediaTime::invalid();
    Clock::time_point lastAt_, firstAt_;
    MediaTime firstTime_ = MediaTime::invalid();
};

std::shared_ptr<PlayerItem> zoomedItem(const std::string& path = clip1080()) {
    auto item = playerItemWithURL(path);
    if (!item)
        std::abort();
    Size size = item->composition().naturalSize();
    item->setVideoComposition(
        VideoComposition::videoCompositionWithAsset(item->composition(), zoomHandler(size)));
    return item;
}

// Takes a copy, so sorting leaves the caller's samples in order.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // The index is p times the count, rounded down: with 40 samples, 0.5 picks index 20 and 0.95
    // picks index 38. The cap keeps p = 1 inside the array, and the empty case must come first
    // because size() - 1 would wrap.
    return values.empty()
               ? 0
               : values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// Plays 10 s of a clip with the zoom into a 780 × 440 preview in real time.
void playZoomedInto780x440(benchmark::State& state, const std::string& path, int fps) {
    for (auto _ : state) {
        auto item = zoomedItem(path);
        PlayerParts parts = PlayerParts::defaults();
        parts.audioOutput = std::make_shared<AudioOutputClockOnly>(48000);
        auto player = std::make_shared<PlayerImpl>(item, parts);
        auto sink = std::make_shared<CountingSink>(Size{780, 440});
        player->setVideoSink(sink);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // opened and pre-rolled
        auto start = Clock::now();
        player->play();
        while (player->rate() > 0 && Clock::now() - start < std::chrono::seconds(15))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double frames = item->duration().seconds() * fps;
        state.counters["presented"] = sink->presented();
        state.counters["dropped"] = static_cast<double>(player->droppedFrameCount());
        state.counters["dropped_pct"] = 100.0 * player->droppedFrameCount() / frames;
        state.counters["wall_per_media_s"] = wall / item->duration().seconds();
    }
}

void BM_PlayZoomed1080pInto780x440(benchmark::State& state) {
    playZoomedInto780x440(state, clip1080(), 30);
}
void BM_PlayZoomed1080p60Into780x440(benchmark::State& state) {
    playZoomedInto780x440(state, clipOf(1920, 1080, 60), 60);
}
void BM_PlayZoomed4KInto780x440(benchmark::State& state) {
    playZoomedInto780x440(state, clipOf(3840, 2160, 30), 30);
}
BENCHMARK(BM_PlayZoomed1080pInto780x440)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PlayZoomed1080p60Into780x440)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PlayZoomed4KInto780x440)->Iterations(1)->Unit(benchmark::kSecond);

std::vector<MediaTime> randomFrameTimes(int count) {
    // The fixed seed gives both seek benchmarks the same 40 times, so their figures can be
    // compared.
    std::mt19937 random(7);
    // Both bounds are inclusive, covering the clip's 300 frames.
    std::uniform_int_distribution<int> frame(0, 299);
    std::vector<MediaTime> times;
    for (int i = 0; i < count; ++i)
        times.push_back(MediaTime::make(frame(random), 30));
    return times;
}

// The floor: the reader alone decoding from the keyframe before each random time.
void BM_DecodeFromKeyframe1080p(benchmark::State& state) {
    auto item = zoomedItem();
    std::vector<double> ms;
    for (auto _ : state) {
        // Only the composition is handed over, not the zoom's video composition, so the effect
        // stays out of this figure.
        auto reader = CompositionVideoReader::make(item->composition(), MediaTime::make(1, 30));
        for (MediaTime t : randomFrameTimes(40)) {
            auto start = Clock::now();
            reader->seek(t);
            auto frame = reader->nextFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Checked after the clock is read, so the check costs nothing in the sample.
            // SkipWithError marks the run as failed but does not leave this inner loop.
            if (!frame || !(frame->outputTime == t))
                state.SkipWithError("wrong frame");
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
}
BENCHMARK(BM_DecodeFromKeyframe1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

// A paused player's exact seek until its frame reaches the preview (zoom, 780 × 440).
void BM_ExactSeekToFrame1080p(benchmark::State& state) {
    auto item = zoomedItem();
    std::vector<double> ms;
    for (auto _ : state) {
        PlayerParts parts = PlayerParts::defaults();
        parts.audioOutput = std::make_shared<AudioOutputClockOnly>(48000);
        auto player = std::make_shared<PlayerImpl>(item, parts);
        auto sink = std::make_shared<CountingSink>(Size{780, 440});
        player->setVideoSink(sink);
        sink->waitFor(MediaTime::zero());
        for (MediaTime t : randomFrameTimes(40)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // read-ahead settles
            sink->startRow();
            auto start = Clock::now();
            player->seek(t, MediaTime::zero(), MediaTime::zero());
            if (!sink->waitFor(t))
                state.SkipWithError("frame never shown");
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
}
BENCHMARK(BM_ExactSeekToFrame1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first 3 s of the 1080p clip slowed to 0.3× (10 s), its frames between source frames made
// as `smoothing` says, through the player's own reader.
struct SlowedPlayback {
    std::shared_ptr<PlayerItem> item;
    PlayerParts parts;
};

SlowedPlayback slowedPlayback(FrameSmoothing smoothing) {
    auto asset = Asset::assetWithURL(clip1080());
    MutableComposition c;
    auto source = asset->firstTrack(MediaType::video);
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    if (!source || !track->insertTimeRange({MediaTime::zero(), MediaTime::make(3, 1)}, source,
                                           MediaTime::zero()))
        std::abort();
    track->scaleTimeRange({MediaTime::zero(), MediaTime::make(3, 1)}, MediaTime::make(10, 1));
    SlowedPlayback p{PlayerItem::make(c), PlayerParts::defaults()};
    Size size = p.item->composition().naturalSize();
    auto video =
        VideoComposition::videoCompositionWithAsset(p.item->composition(), zoomHandler(size));
    video->setSmoothing(smoothing);
    p.item->setVideoComposition(video);
    p.parts.audioOutput = std::make_shared<AudioOutputClockOnly>(48000);
    p.parts.makeVideoReader = [smoothing](const MutableComposition& composition,
                                          MediaTime frameDuration) {
        auto reader = CompositionVideoReader::make(composition, frameDuration);
        reader->setSmoothing(smoothing);
        return reader;
    };
    return p;
}

// Plays the slowed clip into a 780 × 440 preview in real time: off, blend, motion.
void BM_PlaySlowed1080pInto780x440(benchmark::State& state) {
    const auto smoothing = static_cast<FrameSmoothing>(state.range(0));
    for (auto _ : state) {
        auto p = slowedPlayback(smoothing);
        auto player = std::make_shared<PlayerImpl>(p.item, p.parts);
        auto sink = std::make_shared<CountingSink>(Size{780, 440});
        player->setVideoSink(sink);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // opened and pre-rolled
        auto start = Clock::now();
        player->play();
        while (player->rate() > 0 && Clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double frames = p.item->duration().seconds() * 30;
        state.counters["presented"] = sink->presented();
        state.counters["dropped"] = static_cast<double>(player->droppedFrameCount());
        state.counters["dropped_pct"] = 100.0 * player->droppedFrameCount() / frames;
        state.counters["wall_per_media_s"] = wall / p.item->duration().seconds();
    }
}
BENCHMARK(BM_PlaySlowed1080pInto780x440)
    ->Arg(static_cast<int>(FrameSmoothing::off))
    ->Arg(static_cast<int>(FrameSmoothing::motion))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The first and the last picture shown for T after START (with motion, the nearer source frame
// and then the smoothed one, which comes within SETTLE).
struct SeekPictures {
    std::vector<double> firstMs, finalMs;

    void record(benchmark::State& state, CountingSink& sink, MediaTime t, Clock::time_point start,
                std::chrono::milliseconds settle) {
        if (!sink.waitFor(t))
            state.SkipWithError("frame never shown");
        firstMs.push_back(
            std::chrono::duration<double, std::milli>(sink.firstPresentedForItsTime() - start)
                .count());
        std::this_thread::sleep_for(settle);
        finalMs.push_back(
            std::chrono::duration<double, std::milli>(sink.lastPresented() - start).count());
    }
    void report(benchmark::State& state) const {
        state.counters["p50_ms"] = percentile(firstMs, 0.5);
        state.counters["p95_ms"] = percentile(firstMs, 0.95);
        state.counters["p50_final_ms"] = percentile(finalMs, 0.5);
        state.counters["p95_final_ms"] = percentile(finalMs, 0.95);
    }
};

// A paused player's exact seek into the slowed clip until its frame reaches the preview: off
// against motion (most output instants lie between two source frames). p50_ms: the first picture
// for the time (with motion, the nearer source frame while the motion is measured);
// p50_final_ms: the last one shown for it, the smoothed frame.
void BM_ExactSeekSlowed1080p(benchmark::State& state) {
    const auto smoothing = static_cast<FrameSmoothing>(state.range(0));
    SeekPictures pictures;
    for (auto _ : state) {
        auto p = slowedPlayback(smoothing);
        auto player = std::make_shared<PlayerImpl>(p.item, p.parts);
        auto sink = std::make_shared<CountingSink>(Size{780, 440});
        player->setVideoSink(sink);
        sink->waitFor(MediaTime::zero());
        for (MediaTime t : randomFrameTimes(40)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // read-ahead settles
            sink->startRow();
            auto start = Clock::now();
            player->seek(t, MediaTime::zero(), MediaTime::zero());
            pictures.record(state, *sink, t, start, std::chrono::milliseconds(100));
        }
    }
    pictures.report(state);
}
BENCHMARK(BM_ExactSeekSlowed1080p)
    ->Arg(static_cast<int>(FrameSmoothing::off))
    ->Arg(static_cast<int>(FrameSmoothing::motion))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What a stroke does to the preview: a new player for the slowed clip, opened at a random time
// (the file opened, decoded from the keyframe before it). p50_ms: from making the player to the
// first picture for the time; p50_final_ms: to the last one shown for it (the smoothed frame).
void BM_NewPlayerSlowed1080p(benchmark::State& state) {
    const auto smoothing = static_cast<FrameSmoothing>(state.range(0));
    SeekPictures pictures;
    for (auto _ : state) {
        for (MediaTime t : randomFrameTimes(20)) {
            auto p = slowedPlayback(smoothing);
            auto start = Clock::now();
            auto player = std::make_shared<PlayerImpl>(p.item, p.parts);
            auto sink = std::make_shared<CountingSink>(Size{780, 440});
            player->setVideoSink(sink);
            player->seek(t, MediaTime::zero(), MediaTime::zero());
            pictures.record(state, *sink, t, start, std::chrono::milliseconds(150));
        }
    }
    pictures.report(state);
}
BENCHMARK(BM_NewPlayerSlowed1080p)
    ->Arg(static_cast<int>(FrameSmoothing::off))
    ->Arg(static_cast<int>(FrameSmoothing::motion))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// What a stroke costs the thread that replaces the preview's player: letting go of the playing
// 1080p player. Ended where it is let go of (the way it was), or handed to the reaper (the way
// the editor's players go now). Milliseconds of the releasing thread, median and max of 20.
void BM_ReleasePlaying1080pPlayer(benchmark::State& state) {
    const bool reaped = state.range(0) == 1;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            PlayerParts parts = PlayerParts::defaults();
            parts.audioOutput = std::make_shared<AudioOutputClockOnly>(48000);
            std::shared_ptr<Player> player =
                reaped ? PlayerReaper::adopt(std::make_unique<PlayerImpl>(zoomedItem(), parts))
                       : std::make_shared<PlayerImpl>(zoomedItem(), parts);
            player->setVideoSink(std::make_shared<CountingSink>(Size{780, 440}));
            player->play();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto start = Clock::now();
            player.reset();
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        PlayerReaper::shared().finish();
        state.counters["median_ms"] = percentile(times, 0.5);
        state.counters["max_ms"] = percentile(times, 1.0);
    }
}
}  // namespace
}  // namespace vantro

BENCHMARK(vantro::BM_ReleasePlaying1080pPlayer)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
