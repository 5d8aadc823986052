/*
 * Describes a blend of two input images as a BlendNode with a kind and an extent; no pixel is
 * computed here.
 */
#include "Imaging/BlendFilter.h"

namespace vantro::imaging {

std::optional<Image> BlendFilter::outputImage() const {
    auto fg = imageInput("inputImage");
    auto bg = imageInput("inputBackgroundImage");
    if (!fg || !bg)
        return std::nullopt;
    return blend(kind_, *fg, *bg);
}

Image BlendFilter::blend(BlendKind kind, const Image& foreground, const Image& background) {
    // Source-atop keeps the background's alpha, so nothing can show outside the background.
    Rect extent = kind == BlendKind::SourceAtop
                      ? background.extent()
                      : foreground.extent().unionWith(background.extent());
    if (extent.isEmpty())
        return Image();
    return Image(std::make_shared<BlendNode>(kind, foreground.node(), background.node(), extent));
}

}  // namespace vantro::imaging
