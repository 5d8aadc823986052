#pragma once

#include <memory>

#include "Effects/EffectType.h"
#include "Effects/FootageFrames.h"

namespace vantro {

// A lens flare on white multiplied over the frame; the footage loops for as long as the video.
class FlareEffect : public EffectType {
  public:
    // Opens the resource footage "flare.mov".
    FlareEffect(double width, double height);
    // With footage of the caller's choosing.
    FlareEffect(double width, double height, std::shared_ptr<const FootageFrames> footage);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;
    // The footage frame at that footage time; the empty image when it cannot be produced.
    virtual Image overlayFrame(double seconds) const;

    const std::shared_ptr<const Asset>& snowAsset() const { return footage_->asset(); }
    double duration() const { return footage_->duration(); }
    // The footage time for output time t.
    double footageTime(double t) const;

    static constexpr const char* kFootageName = "flare";
    static constexpr const char* kBlendFilter = "CIMultiplyBlendMode";

  private:
    std::shared_ptr<const FootageFrames> footage_;
};

}  // namespace vantro
