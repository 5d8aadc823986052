/*
 * Makes a full track plan from a tag and a length: the tag is hashed into a seed, and the musical
 * choices are drawn from one generator. The draws share its state, so adding, removing or moving
 * one changes what later draws give. Tempo is drawn first because chord length, arpeggio rate and
 * the section list depend on it.
 */
#include "TrackPlan.h"

#include <cmath>

namespace vantro::music {
namespace {

// A small deterministic generator, so the pack is the same on every machine.
class Rng {
  public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced.
    explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ULL) {}
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545f4914f6cdd1dULL;
    }
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double uniform(double lo, double hi) {
        // The top 53 bits fill a double's precision exactly. Divided by 2^53 they give a fraction
        // from 0 up to, but not including, 1.
        return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0;
    }
    bool chance(double p) { return uniform(0, 1) < p; }

  private:
    uint64_t state_;
};

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    // Bytes are read as unsigned, so a non-ASCII tag hashes the same whether or not the platform's
    // char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

const std::vector<int> kMajor = {0, 4, 7};
const std::vector<int> kMinor = {0, 3, 7};
const std::vector<int> kMajor7 = {0, 4, 7, 11};
const std::vector<int> kMinor7 = {0, 3, 7, 10};
const std::vector<int> kSus2 = {0, 2, 7};

// Progressions that sit well with a loop: four chords, degrees in semitones over the key.
std::vector<Chord> progressionFor(int which, bool sevenths) {
    // Chords on 7 and 10 stay plain even with sevenths. A major seventh on 7 would add 7 + 11 =
    // 18, six semitones above the key and outside its major scale.
    auto maj = sevenths ? kMajor7 : kMajor;
    auto min = sevenths ? kMinor7 : kMinor;
    switch (which) {
        case 0:  // I V vi IV
            return {{0, maj}, {7, kMajor}, {9, min}, {5, maj}};
        case 1:  // I vi IV V
            return {{0, maj}, {9, min}, {5, maj}, {7, kMajor}};
        case 2:  // vi IV I V
            return {{9, min}, {5, maj}, {0, maj}, {7, kSus2}};
        case 3:  // I IV vi V
            return {{0, maj}, {5, maj}, {9, min}, {7, kMajor}};
        case 4:  // ii V I vi
            return {{2, min}, {7, kMajor}, {0, maj}, {9, min}};
        case 5:  // i VI III VII
            return {{0, min}, {8, maj}, {3, maj}, {10, kMajor}};
        case 6:  // i iv VII III
            return {{0, min}, {5, min}, {10, kMajor}, {3, maj}};
        case 7:  // i VII VI VII
            return {{0, min}, {10, kMajor}, {8, maj}, {10, kSus2}};
        default:  // IV I V vi
            return {{5, maj}, {0, maj}, {7, kMajor}, {9, min}};
    }
}

// Steps must lie in 0 to 15; {4, 12} gives 0x1010.
uint16_t steps(std::initializer_list<int> on) {
    uint16_t bits = 0;
    for (int s : on)
        bits |= static_cast<uint16_t>(1u << s);
    return bits;
}

// Adds whole 28-bar cycles after a 4-bar intro until the track is covered with a bar to spare. At
// 120 bpm a bar lasts 2 s, so 60 s needs 31 bars and one cycle, making 32, is enough. The list may
// run past the track's end, as rendering stops by frame count.
void arrange(TrackPlan& plan) {
    double barSeconds = 4 * 60.0 / plan.bpm;
    int totalBars = static_cast<int>(std::ceil(plan.seconds / barSeconds)) + 1;
    auto& s = plan.sections;
    s.push_back({4, true, false, false, true, false});
    int bars = 4;
    int round = 0;
    while (bars < totalBars) {
        // Built anew each round because the first section has no arpeggio the first time round and
        // has one later.
        const Section cycle[] = {
            {8, true, true, true, false, round > 0},
            {8, true, true, true, false, true},
            {4, true, false, false, false, true},
            {8, true, true, true, false, true},
        };
        for (const auto& section : cycle) {
            s.push_back(section);
            bars += section.bars;
        }
        ++round;
    }
    // The last bars wind down under the fade-out.
    s.push_back({4, true, true, false, true, false});
}

}  // namespace

TrackPlan planTrack(const std::string& tag, double seconds) {
    Rng rng(fnv1a(tag));
    TrackPlan plan;
    plan.seconds = seconds;
    plan.bpm = std::round(rng.uniform(80, 128));
    plan.keyNote = 52 + rng.below(12);
    plan.progression = progressionFor(rng.below(9), rng.chance(0.4));
    // Fast bars are short, so chords last two of them: 4 s at 120 bpm, against 2.4 s for one bar
    // at 100 bpm.
    plan.barsPerChord = plan.bpm > 110 ? 2 : 1;

    switch (rng.below(3)) {
        case 0:  // four on the floor
            plan.kick = steps({0, 4, 8, 12});
            plan.snare = steps({4, 12});
            plan.hat = steps({2, 6, 10, 14});
            plan.openHat = steps({14});
            break;
        case 1:  // backbeat with a push
            plan.kick = steps({0, 7, 8, 10});
            plan.snare = steps({4, 12});
            plan.hat = steps({0, 2, 4, 6, 8, 10, 12, 14});
            plan.openHat = steps({6});
            break;
        default:  // laid-back half time
            plan.kick = steps({0, 3, 10});
            plan.snare = steps({8});
            plan.hat = steps({0, 2, 4, 6, 8, 10, 12, 14, 15});
            plan.openHat = 0;
            break;
    }
    // The amount is drawn only when swing is chosen, so a straight track uses one draw fewer.
    plan.swing = rng.chance(0.5) ? rng.uniform(0.08, 0.22) : 0.0;
    plan.bassPattern = rng.below(3);
    // The range must match the number of ArpShape values.
    plan.arpShape = static_cast<ArpShape>(rng.below(4));
    plan.arpStepsPerNote = plan.bpm < 100 ? 1 : 2;
    plan.arpOctave = rng.chance(0.5) ? 1 : 2;
    plan.arpDecaySeconds = rng.uniform(0.15, 0.4);
    plan.arpBrightness = static_cast<float>(rng.uniform(0.1, 0.7));
    plan.padCutoffHz = rng.uniform(900, 2200);
    plan.delaySteps = rng.chance(0.5) ? 3 : 6;
    // Setting the lowest bit keeps the seed from being zero after the cut to 32 bits.
    plan.noiseSeed = static_cast<uint32_t>(rng.next() | 1u);
    arrange(plan);
    return plan;
}

}  // namespace vantro::music
