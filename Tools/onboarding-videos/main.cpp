// vantro-onboarding-video: makes one onboarding page's video at build time. The page's footage is
// drawn, run through vantro-render with the page's speed and effect strokes (the editor's own
// engine), then encoded small for looping: no sound, at most 6 s and 2 MB.
//   vantro-onboarding-video --scene welcome|slowmo|effects --size WxH --render VANTRO_RENDER
//       --ffmpeg FFMPEG --out FILE.mov

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"
#include "EncoderPipe.h"
#include "OnboardingScenes.h"

using namespace vantro;

namespace {

// Sets both the encoder's rate and the time step between drawn frames, so the footage plays at its
// true speed.
constexpr int kFps = 30;
constexpr std::uintmax_t kMaxBytes = 2'000'000;

// Runs ARGS (no shell); true when it exits with 0.
bool run(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must stay unchanged until execvp; the
        // list has to end with a null pointer.
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves the child without running the parent's exit
        // handlers or flushing its copied output buffers.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool drawFootage(const onboarding::OnboardingScene& scene, double seconds, int width, int height,
                 const std::string& ffmpeg, const std::string& out) {
    artwork::EncoderPipe encoder(ffmpeg, out, width, height, kFps);
    if (!encoder.isOpen())
        return false;
    // Rounds to the nearest frame: 3.2 s gives 96 frames, the last drawn at 95/30 s. The frame at
    // 3.2 s itself would repeat the first one and is left out.
    const int frames = static_cast<int>(seconds * kFps + 0.5);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        // A new canvas for each frame keeps additive paint from building up across frames.
        artwork::Canvas canvas(width, height);
        scene.draw(canvas, static_cast<double>(i) / kFps);
        canvas.toOpaqueBytes(bytes);
        if (!encoder.write(bytes))
            return false;
    }
    return encoder.finish();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vantro-onboarding-video: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    // Reads flag and value pairs. A last flag without a value is dropped and then reported as
    // missing if it is required; a repeated flag keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    for (const char* key : {"--scene", "--size", "--render", "--ffmpeg", "--out"}) {
        if (!options.count(key))
            return fail(std::string("missing ") + key);
    }
    int width = 0, height = 0;
    // yuv420p stores colour at half the width and height, so both sizes have to be even for the
    // final encode.
    if (std::sscanf(options["--size"].c_str(), "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0 || width % 2 || height % 2)
        return fail("--size takes WxH with even numbers");
    const std::string name = options["--scene"];
    // An unknown name still gets an edit here; the null scene below is what rejects it. The edit
    // comes first because its source length is also the scene's loop length.
    const onboarding::SceneEdit edit = onboarding::sceneEdit(name);
    auto scene = onboarding::OnboardingScene::make(name, width, height, edit.sourceSeconds);
    if (!scene)
        return fail("unknown scene " + name);

    const std::filesystem::path out = options["--out"];
    // The work directory sits beside the output, so the finished file can be moved into place with
    // a plain rename.
    const std::filesystem::path work = out.string() + ".work";
    std::error_code ec;
    // Clears what an earlier failed run may have left, since the directory is removed only on
    // success.
    std::filesystem::remove_all(work, ec);
    std::filesystem::create_directories(work);
    const std::string footage = (work / "footage.mov").string();
    const std::string edited = (work / "edited.mov").string();
    const std::string small = (work / "small.mov").string();
    const std::string ffmpeg = options["--ffmpeg"];

    if (!drawFootage(*scene, edit.sourceSeconds, width, height, ffmpeg, footage))
        return fail("could not encode the footage of " + name);
    std::vector<std::string> render = {options["--render"], footage, "-o", edited, "--quiet"};
    render.insert(render.end(), edit.renderArguments.begin(), edit.renderArguments.end());
    if (!run(render))
        return fail("vantro-render failed on the footage of " + name);
    // Small enough to ship: the quality steps down until the file fits.
    for (int crf = 24; crf <= 42; crf += 3) {
        // Each try starts again from the edited video, so losses don't add up, and -y lets it
        // overwrite the previous try. A keyframe every 30 frames is one per second at 30 fps.
        if (!run({ffmpeg,      "-nostdin",
                  "-loglevel", "error",
                  "-y",        "-i",
                  edited,      "-an",
                  "-c:v",      "libx264",
                  "-preset",   "slow",
                  "-crf",      std::to_string(crf),
                  "-pix_fmt",  "yuv420p",
                  "-g",        "30",
                  "-movflags", "+faststart",
                  "-t",        "6",
                  small}))
            return fail("ffmpeg could not encode " + small);
        if (std::filesystem::file_size(small) <= kMaxBytes) {
            // The output path receives a file only once it fits the limit.
            std::filesystem::rename(small, out);
            std::filesystem::remove_all(work, ec);
            return 0;
        }
    }
    return fail(out.string() + " stays larger than 2 MB");
}
