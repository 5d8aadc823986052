// Reading the mixed sound of a retimed composition: the cost of the stretcher per second of
// output at the dial's extremes and over many short runs (each run primes a stretcher afresh).
// The counter "realtime" is seconds of sound made per second of work.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Media/Asset.h"
#include "Media/CompositionAudioReader.h"
#include "Media/MutableComposition.h"

namespace {

using namespace vantro;

const std::string& soundPath() {
    static const std::string path = [] {
        auto dir = std::filesystem::temp_directory_path() / "vantro-media-bench";
        std::filesystem::create_directories(dir);
        std::string p = (dir / "speech-like30.m4a").string();
        if (!std::filesystem::exists(p)) {
            // A voice-like buzz with a moving pitch and syllable envelope, AAC stereo.
            std::string cmd =
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc='0.4*sin(2*PI*(140+"
                "30*sin(2*PI*0.7*t))*t)*(0.5+0.5*sin(2*PI*4*t))':s=48000:d=30:c=stereo\" -c:a aac "
                "\"" +
                p + "\"";
            if (std::system(cmd.c_str()) != 0)
                std::filesystem::remove(p);
        }
        return p;
    }();
    return path;
}

MediaTime at600(double s) {
    return MediaTime::makeWithSeconds(s, 600);
}

// The sound of the file with 0.1 s slices at the given speeds, laid out as the editor retimes.
MutableComposition retimed(const std::vector<double>& speeds) {
    MutableComposition c;
    auto asset = Asset::assetWithURL(soundPath());
    auto source = asset->firstTrack(MediaType::audio);
    if (!source)
        return c;
    auto track = c.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    if (!track->insertTimeRange({MediaTime::zero(), source->timeRange.duration}, source,
                                MediaTime::zero()))
        return MutableComposition();
    std::vector<double> all = speeds;
    all.push_back(1.0);
    double t = 0, runStart = 0, previous = 1.0;
    bool inRun = false;
    for (double g : all) {
        if (g != previous) {
            if (inRun)
                track->scaleTimeRange({at600(runStart), at600(previous * (t - runStart))},
                                      at600(t - runStart));
            inRun = g != 1.0;
            if (inRun)
                runStart = t;
        }
        t += 0.1 / g;
        previous = g;
    }
    return c;
}

void readWhole(benchmark::State& state, const std::vector<double>& speeds) {
    MutableComposition c = retimed(speeds);
    const double seconds = c.duration().seconds();
    std::vector<float> chunk(2 * 1024);
    for (auto _ : state) {
        auto reader = CompositionAudioReader::make(c);
        while (reader->read(chunk.data(), 1024) == 1024) {
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.counters["realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StretchedSound(benchmark::State& state) {
    readWhole(state, std::vector<double>(100, static_cast<double>(state.range(0)) / 10));
}
BENCHMARK(BM_StretchedSound)
    ->Arg(3)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond);

// 50 runs alternating 0.5× and 2×, a fresh stretcher each.
void BM_StretchedSoundManyRuns(benchmark::State& state) {
    std::vector<double> speeds;
    for (int i = 0; i < 100; ++i)
        speeds.push_back((i / 2) % 2 ? 2.0 : 0.5);
    readWhole(state, speeds);
}
BENCHMARK(BM_StretchedSoundManyRuns)->Unit(benchmark::kMillisecond);

}  // namespace
