#pragma once

// Clips for the reading tests: pictures whose colour tells their own frame index, and edits of a
// movie's track matrix.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Imaging/PixelBuffer.h"
#include "support/TestMedia.h"

namespace vantro::testing {

struct IndexClipOptions {
    int frames = 90;
    int fps = 30;
    int width = 64;
    int height = 64;
    int keyframeInterval = 15;
    bool faststart = false;
    std::string container = "mp4";
};

// Frame N is a solid colour: each channel holds one base-8 digit of N (0…511) in steps of 32,
// centred in its step so that lossy colour conversion cannot move it to a neighbour. H.264 with
// B-frames (their reordering is what exact seeking must get right).
inline std::string makeIndexClip(const TempDir& dir, const std::string& name,
                                 const IndexClipOptions& o = {}) {
    std::string path = dir.file(name + "." + o.container);
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=black:s=" +
        std::to_string(o.width) + "x" + std::to_string(o.height) + ":r=" + std::to_string(o.fps) +
        ",format=rgb24,geq=r='mod(N,8)*32+16':g='mod(floor(N/8),8)*32+16':b='mod(floor(N/64),8)*"
        "32+16'\" -frames:v " +
        std::to_string(o.frames) +
        " -c:v libx264 -preset fast -crf 8 -bf 2 -x264-params b-adapt=0 -pix_fmt yuv420p -g " +
        std::to_string(o.keyframeInterval) + " -keyint_min " + std::to_string(o.keyframeInterval) +
        " -sc_threshold 0" + (o.faststart ? " -movflags +faststart" : "") + " \"" + path + "\"";
    if (runCommand(cmd) != 0)
        ADD_FAILURE() << "ffmpeg failed: " << cmd;
    return path;
}

// The frame index a picture of makeIndexClip shows (read at its centre); -1 for no picture.
inline int frameIndexOf(const PixelBuffer* pixels) {
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return -1;
    const uint8_t* p = pixels->row(pixels->height / 2) + (pixels->width / 2) * 4;
    return p[0] / 32 + 8 * (p[1] / 32) + 64 * (p[2] / 32);
}

inline std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the first `fraction` of a file.
inline std::string truncatedCopy(const std::string& path, const std::string& to, double fraction) {
    auto bytes = readFile(path);
    bytes.resize(static_cast<size_t>(bytes.size() * fraction));
    writeFile(to, bytes);
    return to;
}

// Writes a QuickTime track matrix (a b c d tx ty, as the file stores them) into the first track
// header of a movie, the way a phone's camera records its orientation.
inline bool setTrackMatrix(const std::string& path, double a, double b, double c, double d,
                           double tx, double ty) {
    auto bytes = readFile(path);
    std::string data(bytes.begin(), bytes.end());
    size_t at = data.find("tkhd");
    if (at == std::string::npos)
        return false;
    size_t off = at + 4;
    int version = static_cast<unsigned char>(data[off]);
    off += 4;                                      // version and flags
    off += version == 1 ? 8 + 8 + 4 + 4 + 8 : 20;  // times, track id, reserved, duration
    off += 8 + 2 + 2 + 2 + 2;                      // reserved, layer, group, volume, reserved
    auto fixed = [](double v, int bits) {
        return static_cast<int32_t>(v * static_cast<double>(1 << bits));
    };
    int32_t m[9] = {fixed(a, 16),  fixed(b, 16),  0,      fixed(c, 16), fixed(d, 16), 0,
                    fixed(tx, 16), fixed(ty, 16), 1 << 30};
    for (int i = 0; i < 9; ++i) {
        uint32_t v = static_cast<uint32_t>(m[i]);
        for (int k = 0; k < 4; ++k)
            bytes[off + i * 4 + k] = static_cast<char>((v >> (24 - 8 * k)) & 0xff);
    }
    writeFile(path, bytes);
    return true;
}

// The first picture of a file as FFmpeg's own command line shows it (turned by the file's
// matrix), RGBA, or an empty buffer.
inline PixelBuffer autorotatedFirstFrame(const std::string& path, int width, int height) {
    PixelBuffer out;
    std::string raw = path + ".rgba";
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -i \"" + path +
                      "\" -frames:v 1 -f rawvideo -pix_fmt rgba \"" + raw + "\"";
    if (runCommand(cmd) != 0)
        return out;
    auto bytes = readFile(raw);
    if (bytes.size() != static_cast<size_t>(width) * height * 4)
        return out;
    out.width = width;
    out.height = height;
    out.stride = width * 4;
    out.data.assign(bytes.begin(), bytes.end());
    return out;
}

// Mean absolute difference of two bitmaps of one size, over the colour channels; 255 when the
// sizes differ.
inline double meanDifference(const PixelBuffer& x, const PixelBuffer& y) {
    if (x.width != y.width || x.height != y.height || x.width == 0)
        return 255;
    double sum = 0;
    for (int r = 0; r < x.height; ++r) {
        const uint8_t* p = x.row(r);
        const uint8_t* q = y.row(r);
        for (int i = 0; i < x.width * 4; ++i) {
            if (i % 4 != 3)
                sum += std::abs(int(p[i]) - int(q[i]));
        }
    }
    return sum / (x.width * x.height * 3.0);
}

}  // namespace vantro::testing
