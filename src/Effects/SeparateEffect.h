#pragma once

#include <optional>

#include "Effects/EffectType.h"

namespace vantro {

// The frame split into green, red and blue layers; red and blue jump apart from green by a fresh
// random shift of up to 45 pixels on every call. Zoomed, which hides the uncovered edge strips.
class SeparateEffect final : public EffectType {
  public:
    SeparateEffect(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;
    // The recipe for a given shift d (apply draws d from [0, 45)).
    Image applyWithShift(const Image& image, double d) const;

    const std::optional<Image>& greenImage() const { return greenImage_; }
    const std::optional<Image>& redImage() const { return redImage_; }
    const std::optional<Image>& blueImage() const { return blueImage_; }

  private:
    std::optional<Image> greenImage_;
    std::optional<Image> redImage_;
    std::optional<Image> blueImage_;
};

}  // namespace vantro
