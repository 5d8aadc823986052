#pragma once

#include <memory>

#include "Effects/EffectType.h"
#include "Effects/FootageFrames.h"
#include "Effects/FootageLook.h"

namespace vantro {

// The footage effects: a resource footage scaled to cover the frame, blended over it at the
// footage time for the output time, cropped and zoomed. Their look (footage, blend, clock,
// colour) is the only difference between them.
class FootageEffect : public EffectType {
  public:
    // Opens the resource footage "<look.footageName>.mov".
    FootageEffect(const FootageLook& look, double width, double height);
    // With footage of the caller's choosing.
    FootageEffect(const FootageLook& look, double width, double height,
                  std::shared_ptr<const FootageFrames> footage);

    Color timeLineColor() const override;
    Image apply(const Image& image, double time) const override;
    // The footage frame at that footage time; the empty image when it cannot be produced.
    virtual Image overlayFrame(double seconds) const;

    const std::shared_ptr<const Asset>& snowAsset() const { return footage_->asset(); }
    double duration() const { return footage_->duration(); }
    // The footage time for output time t.
    double footageTime(double t) const;
    const FootageLook& look() const { return look_; }

  private:
    const FootageLook& look_;
    std::shared_ptr<const FootageFrames> footage_;
};

// The footage effect of one kind of the looks' table, picked at compile time.
template <Effect kind>
class FootageEffectOf : public FootageEffect {
  public:
    static constexpr const FootageLook& kLook = footageLook(kind);

    FootageEffectOf(double width, double height) : FootageEffect(kLook, width, height) {}
    FootageEffectOf(double width, double height, std::shared_ptr<const FootageFrames> footage)
        : FootageEffect(kLook, width, height, std::move(footage)) {}
};

}  // namespace vantro
