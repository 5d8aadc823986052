// Slow motion between source frames against the known truth: a detailed picture under a moving
// camera with an object crossing it, rendered at 300 fps; every 10th frame is the 30 fps input,
// slowed to 0.3×, so output frame k shows source time k/100 s, whose true picture is the 300 fps
// frame 3k. Prints RGB PSNR against the truth and the time of each way of making the frames:
// repetition (smoothing off), blend, motion, and ffmpeg's minterpolate (blend and mci), then the
// motion estimator's presets. Run pinned to two cores:
//   taskset -c 0,1 vantro_smooth_bench [work folder]
// With --size WxH (e.g. 1920x1080) the scene is made at that size, and the motion rows compare
// the estimate's finest levels there (see sizeRun). With --export MODE it times an export of a
// slowed clip instead (1080p, 4K or 8K; see exportRun).

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/video/tracking.hpp>

#include "Media/Asset.h"
#include "Media/CompositionVideoReader.h"
#include "Media/ExportSession.h"
#include "Media/MutableComposition.h"
#include "Media/VideoComposition.h"
#include "Media/opencv/OpenCVFrameInterpolator.h"

namespace fs = std::filesystem;
using namespace vantro;

namespace {

// The scene's size: 640 × 360 unless --size says otherwise.
int kWidth = 640, kHeight = 360;
constexpr int kOutputFrames = 200;
constexpr double kSpeed = 0.3;

using Clock = std::chrono::steady_clock;

void run(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

double timed(const std::string& cmd) {
    auto a = Clock::now();
    run(cmd);
    return std::chrono::duration<double>(Clock::now() - a).count();
}

// The scene at 300 fps (lossless RGB), the 30 fps input (lossless 4:2:0) and the true frames,
// read from their file one at a time (at 1080p they would fill a gigabyte).
struct Scene {
    std::string input;
    std::string truthPath;  // RGB, one per output frame
    int frames = 0;

    std::vector<uint8_t> truth(int k) const {
        const size_t size = static_cast<size_t>(kWidth) * kHeight * 3;
        std::vector<uint8_t> frame(size);
        FILE* f = std::fopen(truthPath.c_str(), "rb");
        if (!f || std::fseek(f, static_cast<long>(size * static_cast<size_t>(k)), SEEK_SET) != 0 ||
            std::fread(frame.data(), 1, size, f) != size)
            std::exit(1);
        std::fclose(f);
        return frame;
    }
};

std::vector<std::vector<uint8_t>> readRgbFrames(const std::string& path, int count) {
    std::vector<std::vector<uint8_t>> frames;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        std::exit(1);
    const size_t size = static_cast<size_t>(kWidth) * kHeight * 3;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> frame(size);
        if (std::fread(frame.data(), 1, size, f) != size)
            break;
        frames.push_back(std::move(frame));
    }
    std::fclose(f);
    return frames;
}

Scene makeScene(const fs::path& work) {
    const std::string q = "ffmpeg -nostdin -loglevel error -y ";
    const std::string bg = (work / "bg.png").string(), object = (work / "object.png").string();
    const std::string scene = (work / "scene300.mkv").string();
    Scene s{(work / "input30.mp4").string(), (work / "truth.rgb").string(), 0};
    const std::string size = std::to_string(kWidth) + ":" + std::to_string(kHeight);
    if (!fs::exists(s.input)) {
        // Drawn at four times the size and scaled down: the motion is continuous to a quarter
        // pixel and the detail is smoothed as a camera's optics would.
        run(q +
            "-f lavfi -i \"mandelbrot=s=4800x2700:start_x=-0.743643887:start_y=0.131825904:"
            "start_scale=0.02:end_scale=0.02:maxiter=200\" -frames:v 1 " +
            bg);
        run(q + "-f lavfi -i testsrc=s=512x512:r=1 -frames:v 1 " + object);
        run(q + "-loop 1 -framerate 300 -i " + bg + " -loop 1 -framerate 300 -i " + object +
            " -filter_complex \"[0:v]crop=w=2560:h=1440:x='1120+800*sin(1.3*t)':"
            "y='630+400*sin(0.9*t+0.5)'[bg];[bg][1:v]overlay=x='-512+1520*t':"
            "y='464+160*sin(2*t)',scale=" +
            size + ":flags=area,format=bgr0\" -t 2.1 -c:v ffv1 " + scene);
        run(q + "-i " + scene +
            " -vf \"select=not(mod(n\\,10)),setpts=N/30/TB\" -r 30 -c:v libx264 -qp 0 "
            "-pix_fmt yuv420p " +
            s.input);
    }
    run(q + "-i " + scene + " -vf \"select=not(mod(n\\,3))\" -vsync 0 -frames:v " +
        std::to_string(kOutputFrames) + " -f rawvideo -pix_fmt rgb24 " + s.truthPath);
    s.frames =
        static_cast<int>(fs::file_size(s.truthPath) / (static_cast<size_t>(kWidth) * kHeight * 3));
    return s;
}

// Squared error of an RGB picture against the truth (RGBA or RGB `channels`).
double squaredError(const uint8_t* picture, int channels, int stride,
                    const std::vector<uint8_t>& truth) {
    double sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* p = picture + static_cast<size_t>(y) * stride;
        const uint8_t* t = truth.data() + static_cast<size_t>(y) * kWidth * 3;
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                double d = double(p[x * channels + c]) - t[x * 3 + c];
                sum += d * d;
            }
    }
    return sum;
}

double psnrOf(double squared, int frames) {
    double mse = squared / (static_cast<double>(frames) * kWidth * kHeight * 3);
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Row {
    std::string method;
    double psnr, seconds;
};

// The composition of the input slowed to 0.3× as the editor builds it.
MutableComposition slowed(const Asset& asset) {
    auto source = asset.firstTrack(MediaType::video);
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    if (!source || !track->insertTimeRange(source->timeRange, source, MediaTime::zero())) {
        std::fprintf(stderr, "the input cannot be laid on a track\n");
        std::exit(1);
    }
    MediaTime length = source->timeRange.duration;
    track->scaleTimeRange({MediaTime::zero(), length},
                          MediaTime::makeWithSeconds(length.seconds() / kSpeed, 600000));
    return c;
}

Row ours(const char* name, FrameSmoothing smoothing, const Scene& scene) {
    auto asset = Asset::assetWithURL(scene.input);
    MutableComposition c = slowed(*asset);
    double squared = 0, seconds = 0;
    int frames = 0;
    auto reader = CompositionVideoReader::make(c, MediaTime::make(1, 30));
    reader->setSmoothing(smoothing);
    while (frames < scene.frames) {
        auto a = Clock::now();
        auto frame = reader->nextFrame();
        seconds += std::chrono::duration<double>(Clock::now() - a).count();
        if (!frame || !frame->pixels)
            break;
        squared +=
            squaredError(frame->pixels->data.data(), 4, frame->pixels->stride, scene.truth(frames));
        ++frames;
    }
    return {name, psnrOf(squared, frames), seconds};
}

Row minterpolate(const char* name, const std::string& options, const Scene& scene,
                 const fs::path& work) {
    const std::string out = (work / "minterpolate.rgb").string();
    double seconds =
        timed("ffmpeg -nostdin -loglevel error -y -i " + scene.input + " -vf \"setpts=PTS/" +
              std::to_string(kSpeed) + ",minterpolate=fps=30:" + options + "\" -frames:v " +
              std::to_string(kOutputFrames) + " -f rawvideo -pix_fmt rgb24 " + out);
    auto frames = readRgbFrames(out, kOutputFrames);
    fs::remove(out);
    double squared = 0;
    for (size_t i = 0; i < frames.size() && i < static_cast<size_t>(scene.frames); ++i)
        squared += squaredError(frames[i].data(), 3, kWidth * 3, scene.truth(static_cast<int>(i)));
    return {name, psnrOf(squared, static_cast<int>(frames.size())), seconds};
}

// The motion estimator's presets on the same pairs: the source frames read once, then every
// output instant made from its two neighbours.
Row preset(const char* name, int presetId, const Scene& scene,
           int finestLevel = cv_::MotionPair::kFinestLevelBySize) {
    auto asset = Asset::assetWithURL(scene.input);
    MutableComposition plain;
    auto track = plain.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    auto source = asset->firstTrack(MediaType::video);
    if (!track->insertTimeRange(source->timeRange, source, MediaTime::zero()))
        std::exit(1);
    std::vector<std::shared_ptr<const PixelBuffer>> sources;
    // Each source frame read in the middle of its time, away from any rounding of its start.
    auto reader = CompositionVideoReader::make(plain, MediaTime::make(1, 60));
    for (int index = 0; auto f = reader->nextFrame(); ++index)
        if (index % 2 == 1)
            sources.push_back(f->pixels);
    cv_::OpenCVFrameInterpolator interpolator(FrameSmoothing::motion, presetId, finestLevel);
    double squared = 0, seconds = 0;
    int frames = 0;
    for (; frames < scene.frames; ++frames) {
        // Output k at source frame 0.3 k.
        const double at = frames * kSpeed;
        const size_t i = static_cast<size_t>(at + 1e-9);
        if (i + 1 >= sources.size())
            break;
        auto a = Clock::now();
        auto picture = interpolator.between(sources[i], sources[i + 1], at - i);
        seconds += std::chrono::duration<double>(Clock::now() - a).count();
        squared += squaredError(picture->data.data(), 4, picture->stride, scene.truth(frames));
    }
    return {name, psnrOf(squared, frames), seconds};
}

void print(const std::vector<Row>& rows) {
    std::printf("| Method | PSNR vs truth | Time |\n|---|---|---|\n");
    for (const auto& r : rows)
        std::printf("| %s | %.2f dB | %.2f s |\n", r.method.c_str(), r.psnr, r.seconds);
}

// An export of a 30 fps clip slowed to 0.3× made as `smoothing` says: its time and the process's
// peak memory. 1080p: 3 s of source (10 s out); 2160p and 4320p: 1 s (3.3 s out). One mode per
// run, so that each peak is its own:
//   taskset -c 0,1 vantro_smooth_bench --export off|blend|motion [work folder] [1080|2160|4320]
int exportRun(FrameSmoothing smoothing, const fs::path& work, int height) {
    const int width = height * 16 / 9;
    const int seconds = height <= 1080 ? 3 : 1;
    const std::string clip = (work / ("clip" + std::to_string(height) + ".mp4")).string();
    if (!fs::exists(clip))
        run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" +
            std::to_string(width) + "x" + std::to_string(height) +
            ":rate=30:duration=" + std::to_string(seconds) +
            " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 " + clip);
    auto asset = Asset::assetWithURL(clip);
    auto source = asset->firstTrack(MediaType::video);
    MutableComposition c;
    auto track = c.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
    if (!source || !track->insertTimeRange(source->timeRange, source, MediaTime::zero()))
        return 1;
    track->scaleTimeRange(
        source->timeRange,
        MediaTime::makeWithSeconds(source->timeRange.duration.seconds() / kSpeed, 600000));
    auto video = VideoComposition::videoCompositionWithAsset(c, nullptr);
    video->setSmoothing(smoothing);
    const std::string out = (work / ("export-" + std::string(nameOf(smoothing)) + ".mov")).string();
    fs::remove(out);
    auto session = ExportSession::make(c, kAVAssetExportPresetHighestQuality);
    session->setOutputURL(out);
    session->setOutputFileType(kAVFileTypeQuickTimeMovie);
    session->setVideoComposition(video);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    auto a = Clock::now();
    session->exportAsynchronously([&] {
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
    }
    const double took = std::chrono::duration<double>(Clock::now() - a).count();
    if (session->status() != ExportStatus::completed) {
        std::fprintf(stderr, "export failed\n");
        return 1;
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("export %dp30, %d s at 0.3x, smoothing %s: %.2f s, peak memory %.0f MB\n", height,
                seconds, std::string(nameOf(smoothing)).c_str(), took, self.ru_maxrss / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--export") {
        auto smoothing = frameSmoothingNamed(argv[2]);
        fs::path work =
            argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "vantro-smooth-bench";
        fs::create_directories(work);
        const int height = argc > 4 ? std::atoi(argv[4]) : 1080;
        if (!smoothing || (height != 1080 && height != 2160 && height != 4320))
            return 2;
        return exportRun(*smoothing, work, height);
    }
    const bool sized = argc > 2 && std::string(argv[1]) == "--size";
    if (sized && std::sscanf(argv[2], "%dx%d", &kWidth, &kHeight) != 2)
        return 2;
    const int workArg = sized ? 3 : 1;
    fs::path work = argc > workArg ? fs::path(argv[workArg])
                                   : fs::temp_directory_path() / "vantro-smooth-bench";
    if (sized)
        work /= std::to_string(kWidth) + "x" + std::to_string(kHeight);
    fs::create_directories(work);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    Scene scene = makeScene(work);
    std::printf("%d output frames, %dx%d, %d cores\n\n", scene.frames, kWidth, kHeight,
                CPU_COUNT(&cpus));
    if (sized) {
        // The motion as the editor makes it, then the estimate's finest levels on the same pairs.
        print({ours("repetition (off)", FrameSmoothing::off, scene),
               ours("motion", FrameSmoothing::motion, scene),
               preset("DIS ultrafast, finest level by size", cv::DISOpticalFlow::PRESET_ULTRAFAST,
                      scene),
               preset("DIS ultrafast, finest level 0", cv::DISOpticalFlow::PRESET_ULTRAFAST, scene,
                      0),
               preset("DIS ultrafast, finest level 1", cv::DISOpticalFlow::PRESET_ULTRAFAST, scene,
                      1),
               preset("DIS ultrafast, finest level 2", cv::DISOpticalFlow::PRESET_ULTRAFAST, scene,
                      2)});
        return 0;
    }
    print({ours("repetition (off)", FrameSmoothing::off, scene),
           ours("blend", FrameSmoothing::blend, scene),
           ours("motion", FrameSmoothing::motion, scene),
           minterpolate("minterpolate mi_mode=blend", "mi_mode=blend", scene, work),
           minterpolate("minterpolate mi_mode=mci, mc_mode=aobmc, me_mode=bidir, vsbmc=1",
                        "mi_mode=mci:mc_mode=aobmc:me_mode=bidir:vsbmc=1", scene, work)});
    std::printf(
        "\nMotion estimator presets (interpolation alone, source frames decoded once):\n\n");
    print({preset("DIS ultrafast", cv::DISOpticalFlow::PRESET_ULTRAFAST, scene),
           preset("DIS fast", cv::DISOpticalFlow::PRESET_FAST, scene),
           preset("DIS medium", cv::DISOpticalFlow::PRESET_MEDIUM, scene)});
    return 0;
}
