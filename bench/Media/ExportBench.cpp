// Times an export through the public Media API against the ffmpeg CLI doing the same job with the
// same encoder settings, and the plain transcode floor. Run pinned to two cores:
//   taskset -c 0,1 vantro_media_export_bench [work folder]
// Peak memory is the process's maximum resident size after the export (the CLI runs are children
// and counted apart).

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "Media/Asset.h"
#include "Media/ExportSession.h"
#include "Media/MutableComposition.h"
#include "Media/VideoComposition.h"

namespace fs = std::filesystem;
using namespace vantro;

namespace {

// Same settings as the export session: libx264 veryfast CRF 18 High 4:2:0, AAC 256 kb/s.
const std::string kEncode =
    " -c:v libx264 -preset veryfast -crf 18 -profile:v high "
    "-pix_fmt yuv420p -c:a aac -b:a 256k -ac 2 -ar 48000 "
    "-movflags +faststart ";

// The arguments go earlier point first; swapped, they give a negative duration.
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

bool run(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    // A command killed by a signal has no exit code, so WIFEXITED is tested before the code is
    // read. Both that case and a non-zero code count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The time covers the shell and process start as well as the work. A failed command ends the whole
// program, so no figures are printed from a partial run.
double timed(const std::string& cmd) {
    auto a = std::chrono::steady_clock::now();
    if (!run(cmd)) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
    return seconds(a, std::chrono::steady_clock::now());
}

// At 600 units per second the times used here are exact: 2.5 s is 1500 units, and a frame at 30
// fps is 20.
MediaTime at600(double s) {
    return MediaTime::makeWithSeconds(s, 600);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path work =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vantro-export-bench";
    fs::create_directories(work);
    const std::string source = (work / "source.mp4").string();
    // The clip is made once per work folder and reused by later runs. After changing its
    // parameters, delete the old file or it will still be used.
    if (!fs::exists(source)) {
        run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:"
            "duration=10 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 -c:v "
            "libx264 -preset fast -crf 20 -g 60 -pix_fmt yuv420p -c:a aac -b:a 192k -ac 2 \"" +
            source + "\"");
    }
    auto asset = Asset::assetWithURL(source);
    if (asset->error()) {
        std::fprintf(stderr, "%s\n", asset->error()->message().c_str());
        return 1;
    }

    // The editor's layout: sound, then picture; 2.5–5 s slowed to 0.5× (one run of 25 slices).
    MutableComposition c;
    for (MediaType type : {MediaType::audio, MediaType::video}) {
        auto src = asset->firstTrack(type);
        auto track = c.addMutableTrack(type, MutableComposition::kInvalidTrackID);
        auto inserted = track->insertTimeRange({MediaTime::zero(), src->timeRange.duration}, src,
                                               MediaTime::zero());
        if (!inserted) {
            std::fprintf(stderr, "%s\n", inserted.error().message().c_str());
            return 1;
        }
        track->setPreferredTransform(src->preferredTransform);
    }
    // Sound and picture get the same stretch, which keeps them in step. The source range 2.5–5 s
    // now fills 2.5–7.5 s and what follows moves back by 2.5 s, so the 10 s clip becomes 12.5 s.
    for (auto& track : c.tracks())
        track->scaleTimeRange({at600(2.5), at600(2.5)}, at600(5.0));
    auto video =
        VideoComposition::videoCompositionWithAsset(c, [](const VideoCompositionRequest& r) {
            // Cropped by 80/45 and scaled back to the full frame.
            Rect e = r.sourceImage.extent();
            return r.sourceImage.cropped(Rect::make(80, 45, e.width - 160, e.height - 90))
                .translated(-80, -45)
                .scaled(e.width / (e.width - 160), e.height / (e.height - 90));
        });

    const std::string ours = (work / "ours.mov").string();
    // Clears the result of an earlier run before the session is given the same path.
    fs::remove(ours);
    auto session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
    session->setOutputURL(ours);
    session->setOutputFileType(kAVFileTypeQuickTimeMovie);
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(video);
    // The completion handler captures these three by reference, so this function has to wait for
    // it before they go out of scope.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    auto a = std::chrono::steady_clock::now();
    session->exportAsynchronously([&] {
        // Notifying with the lock held means the waiter cannot move on until the handler has
        // finished with the condition variable.
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        // The predicate covers a handler that ran before the wait began, as well as spurious
        // wake-ups.
        cv.wait(lock, [&] { return done; });
    }
    double oursSeconds = seconds(a, std::chrono::steady_clock::now());
    // The handler only says that the session has ended; the status tells success from failure.
    if (session->status() != ExportStatus::completed) {
        const auto error = session->error();
        std::fprintf(stderr, "export failed: %s\n", error ? error->message().c_str() : "");
        return 1;
    }
    // Read straight after the export, so the figure is this process's peak up to that point.
    rusage self{};
    getrusage(RUSAGE_SELF, &self);

    // Mirrors the composition above: the same three parts, the middle one slowed by doubling its
    // timestamps and by atempo=0.5 for the sound. fps=30 then fills the gaps the doubled
    // timestamps leave, and the crop of 1760 × 990 at (80, 45) matches the zoom. A change to the
    // edit or the zoom must be made in both places to keep the comparison fair.
    const std::string graph =
        "[0:v]split=3[v0][v1][v2];[v0]trim=0:2.5,setpts=PTS-STARTPTS[p0];"
        "[v1]trim=2.5:5,setpts=2*(PTS-STARTPTS)[p1];[v2]trim=5:10,setpts=PTS-STARTPTS[p2];"
        "[p0][p1][p2]concat=n=3:v=1:a=0,fps=30,crop=1760:990:80:45,scale=1920:1080[v];"
        "[0:a]asplit=3[a0][a1][a2];[a0]atrim=0:2.5,asetpts=PTS-STARTPTS[q0];"
        "[a1]atrim=2.5:5,asetpts=PTS-STARTPTS,atempo=0.5[q1];"
        "[a2]atrim=5:10,asetpts=PTS-STARTPTS[q2];[q0][q1][q2]concat=n=3:v=0:a=1[a]";
    double cliSeconds = timed("ffmpeg -nostdin -loglevel error -y -i \"" + source +
                              "\" -filter_complex \"" + graph + "\" -map \"[v]\" -map \"[a]\"" +
                              kEncode + "\"" + (work / "cli.mov").string() + "\"");
    // This run has no filters and encodes the 10 s source, whereas the other two produce 12.5 s.
    double floorSeconds = timed("ffmpeg -nostdin -loglevel error -y -i \"" + source + "\"" +
                                kEncode + "\"" + (work / "floor.mov").string() + "\"");
    rusage children{};
    // For children, the maximum resident size is that of the largest process waited for so far,
    // not a sum over the runs.
    getrusage(RUSAGE_CHILDREN, &children);

    // Linux reports ru_maxrss in kilobytes, so dividing by 1024 gives megabytes.
    std::printf("export (Media API)     %6.2f s  peak RSS %6.1f MB\n", oursSeconds,
                self.ru_maxrss / 1024.0);
    std::printf("ffmpeg CLI, same job   %6.2f s  peak RSS %6.1f MB (largest child)\n", cliSeconds,
                children.ru_maxrss / 1024.0);
    std::printf("ffmpeg plain transcode %6.2f s\n", floorSeconds);
    // A value below 1 means the export was faster: 6 s against 8 s prints 0.75.
    std::printf("wall-time ratio export / CLI = %.2f\n", oursSeconds / cliSeconds);
    return 0;
}
