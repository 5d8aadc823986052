#pragma once

#include <memory>

#include "Effects/EffectType.h"
#include "Effects/FootageFrames.h"

namespace vantro {

// Falling snow screen-blended over the frame; the footage restarts once, at its end.
class SnowFilter : public EffectType {
  public:
    // Opens the resource footage "snow.mov".
    SnowFilter(double width, double height);
    // With footage of the caller's choosing.
    SnowFilter(double width, double height, std::shared_ptr<const FootageFrames> footage);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;
    // The footage frame at that footage time; the empty image when it cannot be produced.
    virtual Image overlayFrame(double seconds) const;

    const std::shared_ptr<const Asset>& snowAsset() const { return footage_->asset(); }
    double duration() const { return footage_->duration(); }
    // The footage time for output time t.
    double footageTime(double t) const;

    static constexpr const char* kFootageName = "snow";
    static constexpr const char* kBlendFilter = "CIScreenBlendMode";

  private:
    std::shared_ptr<const FootageFrames> footage_;
};

}  // namespace vantro
