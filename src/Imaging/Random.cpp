#include "Imaging/Random.h"

#include <cmath>
#include <mutex>
#include <random>

namespace vantro {

namespace {

struct Source {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

Source& source() {
    static Source s;
    return s;
}

}  // namespace

double randomUniform(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b) || !(a < b))
        return a;
    uint64_t bits;
    {
        Source& s = source();
        std::lock_guard lock(s.mutex);
        bits = s.engine();
    }
    // 53 random bits give a double in [0, 1); rounding may still land on b, which is excluded.
    double u = static_cast<double>(bits >> 11) * 0x1.0p-53;
    double r = a + (b - a) * u;
    return r < b ? r : std::nextafter(b, a);
}

void seedRandom(uint64_t seed) {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed);
}

}  // namespace vantro
