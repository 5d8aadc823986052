#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantro::music {

// One chord of a progression: its root in semitones above the key and its intervals.
struct Chord {
    int root = 0;
    std::vector<int> intervals;
};

// Which instruments play in a stretch of bars.
struct Section {
    int bars = 4;
    bool pad = true;
    bool bass = false;
    bool drums = false;
    bool hatsOnly = false;
    bool arp = false;
};

enum class ArpShape { up, down, upDown, broken };

// Every musical choice for one track, drawn from a seed made of its tag, so that each track
// sounds different and the same tag always gives the same piece.
struct TrackPlan {
    double seconds = 60;
    double bpm = 100;
    int keyNote = 57;  // MIDI note of the key's root
    std::vector<Chord> progression;
    int barsPerChord = 1;
    std::vector<Section> sections;

    // Sixteen steps per bar; bit i set plays on step i.
    uint16_t kick = 0;
    uint16_t snare = 0;
    uint16_t hat = 0;
    uint16_t openHat = 0;
    double swing = 0;  // fraction of a step that odd steps are late

    int bassPattern = 0;
    ArpShape arpShape = ArpShape::up;
    int arpStepsPerNote = 2;  // 1: sixteenths, 2: eighths
    int arpOctave = 1;
    double arpDecaySeconds = 0.25;
    float arpBrightness = 0.5f;  // 0 triangle-like … 1 buzzy
    double padCutoffHz = 1400;
    double delaySteps = 3;
    uint32_t noiseSeed = 1;
};

TrackPlan planTrack(const std::string& tag, double seconds);

}  // namespace vantro::music
