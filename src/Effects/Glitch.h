#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "Effects/EffectType.h"
#include "Effects/GlitchLayout.h"

namespace vantro {

// A camcorder look: an on-screen display, the red-blue layer jumping right against the green one
// by a fresh random amount on every call, and horizontal scan stripes of random width; zoomed.
class Glitch final : public EffectType {
  public:
    // Schedules the rendering of the date text on the main queue; frames rendered before it has
    // run show no text.
    Glitch(double width, double height);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;
    // The frame with the text, camera and source labels laid over it (source-atop).
    Image addHeadUpDisplay(const Image& frame) const;
    // Renders the text image and publishes it (main thread).
    void renderTextImage() const;

    // The recipe for given draws: the layer shift d ∈ [0, 25) and the stripe width ∈ [10, 100).
    Image applyWithDraws(const Image& frame, double d, double stripeWidth) const;
    // The layout for this frame size and the loaded images (the text's current size).
    GlitchLayout layout() const;

    // The empty image until the text has been rendered.
    Image imageText() const;
    const std::optional<Image>& greenImage() const { return greenImage_; }
    const std::optional<Image>& redImage() const { return redImage_; }
    const std::optional<Image>& cameraImage() const { return cameraImage_; }
    const std::optional<Image>& sourceImage() const { return sourceImage_; }

    // Two white lines in the on-screen-display font; the empty image when no font loads.
    static Image makeTextImage();

  private:
    using TextSlot = std::atomic<std::shared_ptr<const Image>>;
    Image stripes(const Image& x, double width) const;

    // Shared with the scheduled rendering, which may outlive the effect.
    std::shared_ptr<TextSlot> imageText_;
    std::optional<Image> greenImage_;
    std::optional<Image> redImage_;
    std::optional<Image> cameraImage_;
    std::optional<Image> sourceImage_;
};

}  // namespace vantro
