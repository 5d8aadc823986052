#pragma once

#include <cstdint>

namespace vantro {

// The system's random source: uniform doubles in [a, b). Thread-safe; tests seed it.
double randomUniform(double a, double b);
void seedRandom(uint64_t seed);

}  // namespace vantro
