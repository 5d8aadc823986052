#pragma once

// The flash-and-beep clip and what it takes to see whether sound and picture meet: a white frame
// and a 50 ms 1 kHz beep at every whole second; onsets found by a threshold.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Media/ExportTestsSupport.h"

namespace vantro::testing {

constexpr double kBeepLevel = 0.8;
constexpr double kBeepSeconds = 0.05;

// `seconds` of 320×180 at 30 fps, lossless picture, AAC sound (48 kHz stereo, or mono).
inline std::string makeFlashBeepClip(const TempDir& dir, const std::string& name, int seconds,
                                     bool mono = false) {
    std::string path = dir.file(name + ".mp4");
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=black:s=320x180:r=30:d=" +
        std::to_string(seconds) +
        ",geq=lum='if(eq(mod(N,30),0),255,16)':cb=128:cr=128\" -f lavfi -i "
        "\"aevalsrc='0.8*sin(2*PI*1000*t)*lt(mod(t,1),0.05)':s=48000:d=" +
        std::to_string(seconds) + ":c=" + (mono ? "mono" : "stereo") +
        "\" -c:v libx264 -qp 0 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 192k \"" + path +
        "\"";
    if (runCommand(cmd) != 0)
        ADD_FAILURE() << "ffmpeg failed: " << cmd;
    return path;
}

// The first sample of channel `channel` of interleaved sound above `threshold` in [from, to)
// seconds, in seconds; -1 when there is none.
inline double onsetIn(const std::vector<float>& sound, int channels, double from, double to,
                      int rate = 48000, float threshold = 0.3f, int channel = 0) {
    size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
    size_t b = std::min(sound.size() / channels, static_cast<size_t>(std::max(0.0, to) * rate));
    for (size_t i = a; i < b; ++i) {
        if (std::fabs(sound[i * channels + channel]) > threshold)
            return static_cast<double>(i) / rate;
    }
    return -1;
}

inline float peakIn(const std::vector<float>& sound, int channels, double from, double to,
                    int rate = 48000, int channel = 0) {
    size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
    size_t b = std::min(sound.size() / channels, static_cast<size_t>(std::max(0.0, to) * rate));
    float p = 0;
    for (size_t i = a; i < b; ++i)
        p = std::max(p, std::fabs(sound[i * channels + channel]));
    return p;
}

// A movie's sound decoded by the ffmpeg CLI: interleaved stereo float at 48 kHz.
inline std::vector<float> decodedStereo(const TempDir& dir, const std::string& movie) {
    std::string raw = dir.file("decoded-sound.f32");
    if (runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + movie +
                   "\" -f f32le -ac 2 -ar 48000 \"" + raw + "\"") != 0)
        ADD_FAILURE() << "cannot decode the sound of " << movie;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// The times of a movie's white frames (the first of each run of white frames), read back through
// the ffmpeg CLI as 30 fps grey pictures of 320×180.
inline std::vector<double> whiteFrameTimes(const TempDir& dir, const std::string& movie) {
    std::string raw = dir.file("frames.gray");
    if (runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + movie +
                   "\" -f rawvideo -pix_fmt gray \"" + raw + "\"") != 0)
        ADD_FAILURE() << "cannot decode the picture of " << movie;
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t frame = 320 * 180;
    std::vector<double> times;
    bool previous = false;
    for (size_t f = 0; (f + 1) * frame <= bytes.size(); ++f) {
        bool white = bytes[f * frame + frame / 2 + 160] > 128;
        if (white && !previous)
            times.push_back(static_cast<double>(f) / 30);
        previous = white;
    }
    return times;
}

// A speed table of `slices` 0.1 s slices from strokes (first slice, last slice, factor), last
// slices included as the editor lays them.
struct Stroke {
    int first;
    int last;
    double factor;
};
inline std::vector<double> speedsOf(int slices, const std::vector<Stroke>& strokes) {
    std::vector<double> speeds(static_cast<size_t>(slices), 1.0);
    for (const Stroke& s : strokes)
        for (int i = s.first; i <= s.last && i < slices; ++i)
            speeds[static_cast<size_t>(i)] = s.factor;
    return speeds;
}

// The beeps of the clip (one at every whole second) against where the speeds put them: the
// worst offset of an onset from its mapped time, and the weakest beep's peak over its source
// level. A missing beep gives an offset of 1 s.
struct BeepCheck {
    double worstOffset = 0;
    double weakest = 1e9;
    std::vector<double> offsets;
};
inline BeepCheck checkBeeps(const std::vector<float>& stereo, const std::vector<double>& speeds,
                            int seconds, int rate = 48000) {
    BeepCheck c;
    for (int s = 0; s < seconds; ++s) {
        const double expected = mappedTime(speeds, s);
        const double slowest = *std::min_element(speeds.begin(), speeds.end());
        double on = onsetIn(stereo, 2, expected - 0.1, expected + 0.1, rate);
        double offset = on < 0 ? 1.0 : on - expected;
        c.offsets.push_back(offset);
        c.worstOffset = std::max(c.worstOffset, std::fabs(offset));
        float p =
            peakIn(stereo, 2, expected - 0.02, expected + kBeepSeconds / slowest + 0.02, rate);
        c.weakest = std::min(c.weakest, p / kBeepLevel);
    }
    return c;
}

inline std::string offsetsText(const BeepCheck& c) {
    std::string t;
    for (double o : c.offsets)
        t += std::to_string(std::lround(o * 1000)) + " ";
    return t + "ms";
}

}  // namespace vantro::testing
