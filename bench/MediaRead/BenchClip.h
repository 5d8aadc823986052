#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantro::bench {

// A testsrc2 H.264 clip of FRAMES frames at FPS with a keyframe exactly every GOP frames, made
// once into the temporary folder and kept for later runs; empty when ffmpeg fails.
inline std::string keyframedClip(const std::string& name, int width, int height, int fps,
                                 int frames, int gop) {
    auto dir = std::filesystem::temp_directory_path() / "vantro-mediaread-bench";
    std::filesystem::create_directories(dir);
    std::string p = (dir / (name + ".mp4")).string();
    if (!std::filesystem::exists(p)) {
        std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" +
                          std::to_string(width) + "x" + std::to_string(height) +
                          ":rate=" + std::to_string(fps) + " -frames:v " + std::to_string(frames) +
                          " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g " +
                          std::to_string(gop) + " -keyint_min " + std::to_string(gop) +
                          " -sc_threshold 0 \"" + p + "\"";
        if (std::system(cmd.c_str()) != 0)
            std::filesystem::remove(p);
    }
    return p;
}

}  // namespace vantro::bench
