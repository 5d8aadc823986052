#include "Effects/FootageTime.h"

#include <cmath>

namespace vantro {

double footageTimeRestartingOnce(double t, double d) {
    return t > d ? t - d : t;
}

double footageTimeLooping(double t, double d) {
    if (!(d > 0) || !std::isfinite(d) || !std::isfinite(t) || !(t > d))
        return t;
    // fmod is exact, so this is the repeated subtraction without the loop; an exact multiple of d
    // gives d (the subtraction stops once t no longer exceeds d).
    double r = std::fmod(t, d);
    return r > 0 ? r : d;
}

}  // namespace vantro
