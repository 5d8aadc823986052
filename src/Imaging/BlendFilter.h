#pragma once

#include "Imaging/ImageNode.h"
#include "Imaging/NamedFilter.h"

namespace vantro::imaging {

// The blend and compositing filters: "inputImage" (foreground) over "inputBackgroundImage".
// The output extent is the union of both extents, except for source-atop, which keeps the
// background's.
class BlendFilter : public NamedFilter {
  public:
    BlendFilter(FilterName name, BlendKind kind) : NamedFilter(name), kind_(kind) {}
    std::optional<Image> outputImage() const override;

    static Image blend(BlendKind kind, const Image& foreground, const Image& background);

  private:
    BlendKind kind_;
};

}  // namespace vantro::imaging
