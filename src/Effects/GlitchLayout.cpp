/*
 * Computes scales and origins for the three labels. The camera label's scaled height comes first
 * because the other two scales derive from it.
 */
#include "Effects/GlitchLayout.h"

#include <cmath>

namespace vantro {

namespace {

// Division by zero gives infinity or NaN; both become 0, as does a negative ratio.
double ratio(double a, double b) {
    double r = a / b;
    return std::isfinite(r) && r > 0 ? r : 0;
}

}  // namespace

GlitchLayout GlitchLayout::make(Size frame, double translationX, double translationY, Size camera,
                                Size source, Size text) {
    GlitchLayout l;
    const double inset = 30;
    // For a frame 1080 wide and a 540 × 100 camera image, the scale is 270 / 540 = 0.5 and the
    // label is 50 high.
    l.cameraScale = ratio(frame.width * 0.25, camera.width);
    double cameraHeight = camera.height * l.cameraScale;
    l.sourceScale = ratio(cameraHeight, source.height);
    l.textScale = ratio(cameraHeight, text.height);
    l.text = {translationX + inset, translationY + inset};
    l.camera = {translationX + inset, frame.height - (translationY + inset) - cameraHeight};
    l.source = {frame.width - source.width * l.sourceScale - inset - translationX,
                frame.height - source.height * l.sourceScale - inset - translationY};
    return l;
}

}  // namespace vantro
