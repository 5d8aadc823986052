#pragma once

#include "Imaging/Geometry.h"

namespace vantro {

// Where the glitch effect's on-screen display goes on a W × H frame: the camera label a quarter
// of the frame wide near the top-left, the source label near the top-right and the date text near
// the bottom-left, the latter two scaled to the camera label's height; all 30 pixels inside the
// part the zoom keeps. Origins are bottom-left corners, y up.
struct GlitchLayout {
    double cameraScale = 0;
    Point camera;
    double sourceScale = 0;
    Point source;
    double textScale = 0;
    Point text;

    // margins: the effect's translationX and translationY; the sizes are the images' own. A
    // text of zero height gets scale 0.
    static GlitchLayout make(Size frame, double translationX, double translationY, Size camera,
                             Size source, Size text);
};

}  // namespace vantro
