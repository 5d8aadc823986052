#pragma once

#include <cstdint>
#include <vector>

namespace vantro::music {

// Drum hits rendered once per track and mixed by triggering: a pitched-down sine kick, a noisy
// snare, closed and open hats.
struct DrumKit {
    DrumKit(double sampleRate, uint32_t seed);
    std::vector<float> kick;
    std::vector<float> snare;
    std::vector<float> hat;
    std::vector<float> openHat;
};

}  // namespace vantro::music
