#pragma once

// Compositions and sound fixtures shared by the audio-reader and export tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Media/Asset.h"
#include "Media/MutableComposition.h"
#include "support/TestMedia.h"

namespace vantro::testing {

inline MediaTime at600(double seconds) {
    return MediaTime::makeWithSeconds(seconds, 600);
}

// A 48 kHz stereo WAV from an ffmpeg aevalsrc expression of t, `seconds` long.
inline std::string makeSound(const TempDir& dir, const std::string& name,
                             const std::string& expression, double seconds) {
    std::string path = dir.file(name + ".wav");
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc='" + expression +
                      "':s=48000:d=" + std::to_string(seconds) + ":c=stereo\" -c:a pcm_s16le \"" +
                      path + "\"";
    if (runCommand(cmd) != 0)
        ADD_FAILURE() << "ffmpeg failed: " << cmd;
    return path;
}

// Clicks (1 ms at 0.9) at the given times over a quiet 200 Hz hum, so stretching has material.
inline std::string makeClicks(const TempDir& dir, const std::string& name,
                              const std::vector<double>& clickSeconds, double seconds) {
    std::string e = "0.02*sin(2*PI*200*t)";
    for (double c : clickSeconds) {
        char part[96];
        std::snprintf(part, sizeof part, "+0.9*between(t,%.4f,%.4f)", c, c + 0.001);
        e += part;
    }
    return makeSound(dir, name, e, seconds);
}

// Top-level atoms of a QuickTime or MPEG-4 file, in order.
inline std::vector<std::string> topLevelAtoms(const std::string& path) {
    std::vector<std::string> atoms;
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    uint64_t at = 0;
    while (at + 8 <= size) {
        unsigned char h[16];
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(h), 8);
        uint64_t len = (uint64_t(h[0]) << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
        atoms.emplace_back(reinterpret_cast<char*>(h + 4), 4);
        if (len == 1) {
            in.read(reinterpret_cast<char*>(h + 8), 8);
            len = 0;
            for (int i = 8; i < 16; ++i)
                len = (len << 8) | h[i];
        } else if (len == 0) {
            len = size - at;
        }
        if (len < 8)
            break;
        at += len;
    }
    return atoms;
}

inline int indexOf(const std::vector<std::string>& v, const std::string& s) {
    auto it = std::find(v.begin(), v.end(), s);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// Inserts the whole of every track of `asset` (first audio, then first video) at zero, the way
// the editor lays out a video's own sound and picture.
inline void insertSource(MutableComposition& c, const Asset& asset) {
    for (MediaType type : {MediaType::audio, MediaType::video}) {
        auto source = asset.firstTrack(type);
        if (!source)
            continue;
        auto track = c.addMutableTrack(type, MutableComposition::kInvalidTrackID);
        auto inserted = track->insertTimeRange({MediaTime::zero(), source->timeRange.duration},
                                               source, MediaTime::zero());
        ASSERT_TRUE(inserted) << inserted.error().message();
        track->setPreferredTransform(source->preferredTransform);
    }
}

// The editor's retiming: slices of `slice` seconds with the given speeds; runs of equal speeds
// other than 1 are scaled on the tracks present, in order, at timescale 600.
inline void retime(MutableComposition& c, std::vector<double> speeds, double slice = 0.1) {
    speeds.push_back(1.0);
    double t = 0, runStart = 0, previous = 1.0;
    bool inRun = false;
    for (double g : speeds) {
        if (g != previous) {
            if (inRun) {
                for (auto& track : c.tracks())
                    track->scaleTimeRange({at600(runStart), at600(previous * (t - runStart))},
                                          at600(t - runStart));
            }
            inRun = g != 1.0;
            if (inRun)
                runStart = t;
        }
        t += slice / g;
        previous = g;
    }
}

// Output seconds of source time `s` under per-slice speeds.
inline double mappedTime(const std::vector<double>& speeds, double s, double slice = 0.1) {
    double out = 0;
    for (size_t i = 0; i < speeds.size(); ++i) {
        double a = i * slice;
        if (s <= a)
            break;
        out += std::min(slice, s - a) / speeds[i];
    }
    double end = speeds.size() * slice;
    if (s > end)
        out += s - end;
    return out;
}

// Dominant frequency of a mono stretch by counting upward zero crossings.
inline double zeroCrossingHz(const std::vector<float>& mono, int sampleRate) {
    int crossings = 0, first = -1, last = -1;
    for (size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0 && mono[i] >= 0) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

}  // namespace vantro::testing
