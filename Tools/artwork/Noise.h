/*
 * Turns coordinates and a seed into repeatable noise by hashing integer grid points, blending the
 * four corners around a position, and adding several such layers at doubling frequency. Nothing is
 * stored between calls, so the result depends on the arguments alone.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace vantro::artwork {

// Smooth value noise and its fractal sum, deterministic, for textures.
inline double hashNoise(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

inline double valueNoise(double x, double y, uint32_t seed) {
    // floor rather than truncation keeps the fractions in 0...1 for negative input too: x = -0.25
    // gives cell -1 and fx = 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = hashNoise(xi, yi, seed), b = hashNoise(xi + 1, yi, seed);
    double c = hashNoise(xi, yi + 1, seed), d = hashNoise(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// 0...1, octaves of halving amplitude.
inline double fractalNoise(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + i * 101) * amplitude;
        total += amplitude;
        x *= 2;
        y *= 2;
        amplitude *= 0.5;
    }
    // Dividing by the amplitudes used restores the full range; three octaves total 0.875. At least
    // one octave is needed, or this is 0 / 0.
    return sum / total;
}

}  // namespace vantro::artwork
