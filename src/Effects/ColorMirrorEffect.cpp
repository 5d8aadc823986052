#include "Effects/ColorMirrorEffect.h"

#include "Effects/FilterSteps.h"
#include "Effects/MirrorBlend.h"

namespace vantro {

namespace {

struct Tints {
    Effect variant;
    const char* orange;
    const char* blue;
};

constexpr Tints kTints[] = {
    {Effect::colorMirror, "mirror1", "mirror2"},
    {Effect::colorMirror2, "mirror3", "mirror4"},
};

const Tints& tintsOf(Effect variant) {
    for (const Tints& t : kTints) {
        if (t.variant == variant)
            return t;
    }
    return kTints[0];
}

}  // namespace

ColorMirrorEffect::ColorMirrorEffect(double width, double height, Effect variant)
    : EffectType(width, height), variant_(tintsOf(variant).variant) {
    const Tints& tints = tintsOf(variant_);
    orange_ = Image::fromResource(tints.orange);
    blue_ = Image::fromResource(tints.blue);
    if (!orange_ || !blue_) {
        orange_.reset();
        blue_.reset();
        return;
    }
    Image orange = effects::stretched(*orange_, {width, height});
    Image blue = effects::stretched(*blue_, {width, height});
    if (!orange.isEmpty() && !blue.isEmpty()) {
        orangeScaled_ = std::move(orange);
        blueScaled_ = std::move(blue);
    }
}

Color ColorMirrorEffect::timeLineColor() const {
    return vantro::timeLineColor(variant_);
}

Image ColorMirrorEffect::apply(const Image& frame, double) const {
    if (!orange_ || !blue_)
        return frame;
    const Size size = frame.extent().size();
    if (orangeScaled_ && size == imageSize())
        return effects::mirrorBlend(*this, frame, *orangeScaled_, *blueScaled_);
    return effects::mirrorBlend(*this, frame, effects::stretched(*orange_, size),
                                effects::stretched(*blue_, size));
}

}  // namespace vantro
