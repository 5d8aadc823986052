#pragma once

// Helpers for tests: temporary folders and small generated media made with the ffmpeg CLI.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace vantro::testing {

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("vantro-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Runs a shell command; returns its exit status.
inline int runCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command and returns what it printed on stdout.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

struct ClipOptions {
    double seconds = 2.0;
    int width = 320;
    int height = 180;
    int fps = 30;
    bool audio = true;
    double toneHz = 440;
    int keyframeInterval = 30;  // frames between keyframes
    int rotation = 0;           // the stream's rotate tag (0, 90, 180, 270)
    std::string container = "mp4";
};

// An H.264 clip of testsrc2 (frame counter burnt in) with an optional sine tone (AAC). Returns the
// path; fails the current test when ffmpeg fails.
inline std::string makeClip(const TempDir& dir, const std::string& name,
                            const ClipOptions& o = {}) {
    std::string path = dir.file(name + "." + o.container);
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(o.width) +
        "x" + std::to_string(o.height) + ":rate=" + std::to_string(o.fps) +
        ":duration=" + std::to_string(o.seconds);
    if (o.audio) {
        cmd += " -f lavfi -i sine=frequency=" + std::to_string(o.toneHz) +
               ":sample_rate=48000:duration=" + std::to_string(o.seconds);
    }
    cmd +=
        " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g " + std::to_string(o.keyframeInterval);
    if (o.audio)
        cmd += " -c:a aac -ac 2 -b:a 128k";
    cmd += " -shortest";
    std::string tmp = o.rotation != 0 ? dir.file(name + ".norot." + o.container) : path;
    cmd += " \"" + tmp + "\"";
    if (runCommand(cmd) != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << cmd;
        return path;
    }
    if (o.rotation != 0) {
        std::string rot = "ffmpeg -nostdin -loglevel error -y -i \"" + tmp +
                          "\" -c copy -metadata:s:v:0 rotate=" + std::to_string(o.rotation) +
                          " \"" + path + "\"";
        if (runCommand(rot) != 0)
            ADD_FAILURE() << "ffmpeg failed: " << rot;
    }
    return path;
}

// A file of `bytes` bytes of text: not media.
inline std::string makeTextFile(const TempDir& dir, const std::string& name, size_t bytes = 1000) {
    std::string path = dir.file(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t i = 0; i < bytes; ++i)
        std::fputc('a' + static_cast<int>(i % 26), f);
    std::fclose(f);
    return path;
}

// ffprobe's value of one entry, e.g. probe(path, "format=duration").
inline std::string probe(const std::string& path, const std::string& entries,
                         const std::string& stream = "") {
    std::string cmd = "ffprobe -v error " +
                      (stream.empty() ? "" : "-select_streams " + stream + " ") + "-show_entries " +
                      entries + " -of default=noprint_wrappers=1:nokey=1 \"" + path + "\"";
    std::string out = commandOutput(cmd);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace vantro::testing
