/*
 * Wraps the input image in a mono node: a missing input gives nullopt, an empty one an empty
 * image.
 */
#include "Imaging/PhotoEffectMonoFilter.h"

#include "Imaging/ImageNode.h"

namespace vantro::imaging {

std::optional<Image> PhotoEffectMonoFilter::outputImage() const {
    auto input = imageInput("inputImage");
    if (!input)
        return std::nullopt;
    if (input->isEmpty())
        return Image();
    return Image(std::make_shared<MonoNode>(input->node()));
}

}  // namespace vantro::imaging
