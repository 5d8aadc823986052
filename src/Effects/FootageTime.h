#pragma once

namespace vantro {

// Footage time for output time t with footage of duration d (seconds).
// Snow, lights and space restart their footage once: t − d after d, t before (t = d stays d).
double footageTimeRestartingOnce(double t, double d);
// Flare loops: t reduced by d while it exceeds d, so 0 < t′ ≤ d for t > 0. A duration that is
// zero, negative or not finite, or a time that is not finite, leaves t unreduced.
double footageTimeLooping(double t, double d);

}  // namespace vantro
