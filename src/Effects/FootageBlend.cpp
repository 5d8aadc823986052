/*
 * Blends a footage frame over a video frame. The footage is enlarged or reduced with one factor
 * for both axes, so it keeps its proportions and may stick out past the frame.
 */
#include "Effects/FootageBlend.h"

#include <cmath>

#include "Effects/FilterSteps.h"
#include "Imaging/Filter.h"

namespace vantro::effects {

// A 1000 × 500 overlay on a 1920 × 1080 frame: 1.92 gives a height of only 960, so the factor
// becomes 2.16 and the overlay 2160 × 1080.
double fillScale(Size frame, Size overlay) {
    double k = frame.width / overlay.width;
    if (k * overlay.height < frame.height)
        k = frame.height / overlay.height;
    return k;
}

Image blendFootage(const EffectType& effect, const Image& frame, const Image& overlay,
                   FilterName filterName) {
    auto filter = Filter::make(filterName);
    if (!filter)
        return frame;
    Size size = effect.imageSize();
    Image scaled;
    Rect o = overlay.extent();
    if (!overlay.isEmpty() && !o.isInfinite() && isUsableFrameSize(size)) {
        double k = fillScale(size, o.size());
        scaled = overlay.translated(-o.x, -o.y).scaled(k, k);
    }
    filter->setValue("inputBackgroundImage", frame);
    filter->setValue("inputImage", scaled);
    auto output = filter->outputImage();
    if (!output)
        return frame;
    // zoomIn returns very small frames uncropped, so this crop is what cuts off the overhang for
    // them.
    return effect.zoomIn(output->cropped(Rect::fromSize(size)));
}

}  // namespace vantro::effects
