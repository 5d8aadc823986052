#pragma once

#include <optional>

#include "Effects/EffectType.h"

namespace vantro {

// An orange-tinted copy of the frame, mirrored, lightened together with a blue-tinted copy
// ("mirror1", "mirror2", stretched to the frame on every call); zoomed.
class ColorMirrorEffect final : public EffectType {
  public:
    ColorMirrorEffect(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    const std::optional<Image>& orangeImage() const { return orangeImage_; }
    const std::optional<Image>& blueImage() const { return blueImage_; }

  private:
    std::optional<Image> orangeImage_;
    std::optional<Image> blueImage_;
};

}  // namespace vantro
