// Builds the music pack: synthesizes every catalogue track, encodes it to mp3 and writes the
// manifest. An existing pack made by this very binary is kept as it is.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Mp3Encoder.h"
#include "Music/SoundCatalogue.h"
#include "PackManifest.h"
#include "TrackSynth.h"

namespace fs = std::filesystem;
using namespace vantro;
using namespace vantro::music;

namespace {

struct Options {
    std::string out;
    std::string ffmpeg = "ffmpeg";
    std::string stamp;
    // Zero or less means one worker per hardware thread.
    int jobs = 0;
};

// Running totals over the samples of both channels. The floors keep the logarithms finite, so
// silence reads as -180 dB, and the minimum of one sample avoids dividing by zero.
struct Levels {
    double peak = 0;
    double sumSquares = 0;
    int64_t samples = 0;
    double peakDb() const { return 20 * std::log10(std::max(peak, 1e-9)); }
    double rmsDb() const {
        return 10 * std::log10(std::max(sumSquares / std::max<int64_t>(samples, 1), 1e-18));
    }
};

// Peaks at or over full scale would clip; far quieter or louder than -16 dBFS would sit badly
// under a video's own sound.
bool levelsSensible(const Levels& l) {
    return l.peak < 0.99 && l.rmsDb() > -28 && l.rmsDb() < -9;
}

// Renders and encodes one track under a temporary name and renames it only once the encoder and
// the level check have passed, so a half-written track never carries its final name. The report is
// filled in on success and failure alike, the entry only on success.
bool makeTrack(const Options& o, const SoundCatalogueRow& row, PackEntry& entry,
               std::string& report) {
    int seconds = durationSeconds(row.duration);
    std::string file = row.tag + "." + row.ext;
    fs::path final = fs::path(o.out) / file;
    fs::path part = fs::path(o.out) / ("." + file + ".part");
    TrackSynth synth(planTrack(row.tag, seconds));
    Levels levels;
    {
        Mp3Encoder encoder(o.ffmpeg, part.string(), TrackSynth::kSampleRate);
        std::vector<float> buffer;
        buffer.reserve(1 << 16);
        bool more = true;
        while (more && encoder.ok()) {
            buffer.clear();
            // Gathers whole steps until there are at least 32768 floats. The size is tested first,
            // so no step is rendered without need. When the track ends, more turns false but what
            // was gathered is still measured and written.
            while (buffer.size() < (1 << 15) && (more = synth.renderNext(buffer))) {
            }
            for (float x : buffer) {
                levels.peak = std::max(levels.peak, static_cast<double>(std::fabs(x)));
                levels.sumSquares += static_cast<double>(x) * x;
            }
            levels.samples += static_cast<int64_t>(buffer.size());
            // Two floats, left and right, make one frame.
            encoder.write(buffer.data(), buffer.size() / 2);
        }
        if (!encoder.finish()) {
            report = row.tag + ": the mp3 encoder failed";
            fs::remove(part);
            return false;
        }
    }
    if (!levelsSensible(levels)) {
        char text[160];
        std::snprintf(text, sizeof text, ": levels out of range (peak %.1f dBFS, RMS %.1f dBFS)",
                      levels.peakDb(), levels.rmsDb());
        report = row.tag + text;
        fs::remove(part);
        return false;
    }
    std::error_code ec;
    // Both names are in the same folder, so the rename needs no copy. The hash is taken from the
    // file in its final place, so the manifest describes what is really there.
    fs::rename(part, final, ec);
    auto hashed = hashFile(final.string());
    if (ec || !hashed) {
        report = row.tag + ": could not place the file";
        return false;
    }
    entry = {file, hashed->size, hashed->sha256};
    char text[200];
    std::snprintf(text, sizeof text, "%-48s %s  peak %5.1f dBFS  RMS %5.1f dBFS  %8lld bytes",
                  row.tag.c_str(), row.duration.c_str(), levels.peakDb(), levels.rmsDb(),
                  static_cast<long long>(entry.size));
    report = text;
    return true;
}

// The generator is compared first, which spares hashing the files when the binary has changed.
// Then each catalogue track must be listed and match in size and digest; a single mismatch makes
// the caller rebuild the whole pack.
bool upToDate(const Options& o, const std::string& generator) {
    auto manifest = PackManifest::read((fs::path(o.out) / "manifest.json").string());
    if (!manifest || manifest->generator != generator)
        return false;
    for (const auto& row : soundCatalogue()) {
        auto it = manifest->resources.find(row.tag);
        if (it == manifest->resources.end())
            return false;
        auto hashed = hashFile((fs::path(o.out) / it->second.file).string());
        if (!hashed || hashed->size != it->second.size || hashed->sha256 != it->second.sha256)
            return false;
    }
    return true;
}

void touch(const std::string& path) {
    // Rewriting the file also renews its modification time. An empty path means no stamp was asked
    // for.
    if (!path.empty())
        std::ofstream(path, std::ios::trunc) << "music pack\n";
}

int usage() {
    std::fputs("usage: vantro-music-pack --out DIR [--ffmpeg PATH] [--jobs N] [--stamp FILE]\n",
               stderr);
    // Exit code 2 marks a bad command line, 1 a failed build.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option takes a value, so a last argument standing alone is an error.
        if (i + 1 >= argc)
            return usage();
        std::string v = argv[++i];
        if (a == "--out")
            o.out = v;
        else if (a == "--ffmpeg")
            o.ffmpeg = v;
        else if (a == "--stamp")
            o.stamp = v;
        else if (a == "--jobs")
            o.jobs = std::atoi(v.c_str());
        else
            return usage();
    }
    if (o.out.empty())
        return usage();
    signal(SIGPIPE, SIG_IGN);  // a dead encoder shows as a failed write, not a killed builder
    fs::create_directories(o.out);

    // The pack is tied to the exact generator binary that made it.
    auto self = hashFile("/proc/self/exe");
    // Without a readable binary the pack is rebuilt on each run: the check of self below keeps one
    // "unknown" from matching another.
    std::string generator = self ? self->sha256 : "unknown";
    if (self && upToDate(o, generator)) {
        std::puts("music pack: up to date");
        // Newer than the generator again, so the build does not ask for it once more.
        std::error_code ec;
        fs::last_write_time(fs::path(o.out) / "manifest.json", fs::file_time_type::clock::now(),
                            ec);
        touch(o.stamp);
        return 0;
    }

    const auto& rows = soundCatalogue();
    // Indices are sorted instead of rows, so that entries[i] still belongs to rows[i].
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Longest first, so the last track to finish is a short one.
    std::sort(order.begin(), order.end(), [&rows](size_t a, size_t b) {
        return durationSeconds(rows[a].duration) > durationSeconds(rows[b].duration);
    });
    // hardware_concurrency may return 0, which the clamp raises to 1. More workers than tracks
    // would be idle. The catalogue must not be empty, as clamp needs an upper bound no lower than
    // 1.
    int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = std::clamp(jobs, 1, static_cast<int>(rows.size()));

    // Sized before the workers start, so it never reallocates. Each worker writes only the slot of
    // the track it took, and so needs no lock.
    std::vector<PackEntry> entries(rows.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex printMutex;
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back([&] {
            // The atomic increment hands out each position once. After a failure no new track is
            // begun, but those in progress run to their end.
            for (size_t k; !failed && (k = next++) < order.size();) {
                size_t i = order[k];
                std::string report;
                bool ok = makeTrack(o, rows[i], entries[i], report);
                if (!ok)
                    failed = true;
                // Held while printing, so lines from different workers do not mix.
                std::lock_guard lock(printMutex);
                std::fprintf(ok ? stdout : stderr, "%s\n", report.c_str());
            }
        });
    }
    // After the joins the entries can be read without a lock.
    for (auto& w : workers)
        w.join();
    // Returning here leaves any earlier manifest unchanged and the stamp untouched.
    if (failed) {
        std::fputs("music pack: generation failed\n", stderr);
        return 1;
    }

    PackManifest manifest;
    manifest.generator = generator;
    for (size_t i = 0; i < rows.size(); ++i)
        manifest.resources[rows[i].tag] = entries[i];
    // Files left from an older catalogue would only confuse a reader of the folder.
    for (const auto& e : fs::directory_iterator(o.out)) {
        // Only .mp3 files are candidates for removal, so the manifest itself is left alone.
        if (e.path().extension() != ".mp3")
            continue;
        bool listed = false;
        for (const auto& [tag, entry] : manifest.resources)
            listed = listed || entry.file == e.path().filename().string();
        if (!listed)
            fs::remove(e.path());
    }
    // Written after all tracks are in place, so an interrupted run leaves no new manifest listing
    // tracks that were not finished.
    if (!manifest.write((fs::path(o.out) / "manifest.json").string())) {
        std::fputs("music pack: could not write the manifest\n", stderr);
        return 1;
    }
    touch(o.stamp);
    return 0;
}
