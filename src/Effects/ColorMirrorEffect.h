#pragma once

#include <optional>

#include "Effects/Effect.h"
#include "Effects/EffectType.h"

namespace vantro {

// A tinted copy of the frame, mirrored, lightened together with a second tinted copy; zoomed.
// The two colour mirrors differ only in their tints (a row each in the table of the .cpp):
// "mirror1" and "mirror2" for colorMirror, "mirror3" and "mirror4" for colorMirror2. The tints are
// stretched once to the effect's size; a frame of another size has them stretched to it.
class ColorMirrorEffect final : public EffectType {
  public:
    // VARIANT is colorMirror or colorMirror2 (anything else: colorMirror).
    ColorMirrorEffect(double width, double height, Effect variant = Effect::colorMirror);

    Effect variant() const { return variant_; }
    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;

    // Both tints at the effect's size, or neither (one of them could not be read).
    const std::optional<Image>& orangeTint() const { return orangeScaled_; }
    const std::optional<Image>& blueTint() const { return blueScaled_; }

  private:
    Effect variant_;
    std::optional<Image> orange_, blue_;
    std::optional<Image> orangeScaled_, blueScaled_;
};

}  // namespace vantro
