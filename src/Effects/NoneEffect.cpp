/*
 * Returns the zoomed frame and ignores the time.
 */
#include "Effects/NoneEffect.h"

namespace vantro {

Image NoneEffect::apply(const Image& image, double) const {
    return zoomIn(image);
}

}  // namespace vantro
