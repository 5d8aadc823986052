/*
 * Synthesises four drum sounds sample by sample from decaying sines and noise. One generator runs
 * through snare, hat and openHat in that order, so the same seed and rate give the same kit, and
 * changing the length or order of one sound alters the noise in those after it.
 */
#include "DrumKit.h"

#include <cmath>

namespace vantro::music {
namespace {

class Noise {
  public:
    // A zero state would stay zero through the shifts and xors, so it is replaced by 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Maps the 32-bit state onto -1...1.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t state_;
};

std::vector<float> highpassNoise(double sr, double seconds, double decay, Noise& noise) {
    std::vector<float> out(static_cast<size_t>(seconds * sr));
    float previous = 0;
    float smooth = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float n = noise.next();
        float hp = n - previous;  // first difference: bright
        previous = n;
        // A one-pole low-pass takes some harshness off the difference.
        smooth += 0.6f * (hp - smooth);
        double t = static_cast<double>(i) / sr;
        out[i] = static_cast<float>(smooth * std::exp(-t / decay));
    }
    return out;
}

}  // namespace

DrumKit::DrumKit(double sr, uint32_t seed) {
    Noise noise(seed);
    constexpr double kTwoPi = 6.283185307179586;

    kick.resize(static_cast<size_t>(0.4 * sr));
    double phase = 0;
    for (size_t i = 0; i < kick.size(); ++i) {
        double t = static_cast<double>(i) / sr;
        double freq = 45 + 75 * std::exp(-t / 0.035);
        // The pitch falls from 120 Hz towards 45, so the phase is summed step by step; multiplying
        // the current frequency by t would distort the sweep.
        phase += kTwoPi * freq / sr;
        double body = std::sin(phase) * std::exp(-t / 0.13);
        // A decaying offset, not a tone: it adds 0.3 to the first sample and is almost gone after
        // 10 ms.
        double click = std::exp(-t / 0.002) * 0.3;
        kick[i] = static_cast<float>(body + click);
    }

    snare.resize(static_cast<size_t>(0.28 * sr));
    float low = 0;
    phase = 0;
    for (size_t i = 0; i < snare.size(); ++i) {
        double t = static_cast<double>(i) / sr;
        float n = noise.next();
        low += 0.35f * (n - low);  // soften the top of the noise
        phase += kTwoPi * 185 / sr;
        double tone = std::sin(phase) * std::exp(-t / 0.045) * 0.55;
        double rattle = low * std::exp(-t / 0.07) * 0.9;
        snare[i] = static_cast<float>(tone + rattle);
    }

    hat = highpassNoise(sr, 0.07, 0.014, noise);
    openHat = highpassNoise(sr, 0.3, 0.085, noise);
}

}  // namespace vantro::music
