/*
 * Lays three textured grey copies of the frame's middle band over the frame, stacked in portrait
 * and side by side in landscape. The constructor works out the band, the two offsets and the
 * border picture for one frame size, and apply() chains the filters over them. If an image is
 * missing or a filter gives nothing, the input frame comes back unchanged.
 */
#include "Effects/Black3Effect.h"

#include <cmath>

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"
#include "Imaging/Filter.h"

namespace vantro {

namespace {

std::optional<Image> loadFrameImage(bool portrait, double w, double h) {
    auto image = Image::fromResource(portrait ? "frameVert" : "frameHor");
    if (!image)
        return std::nullopt;
    Rect e = image->extent();
    // Covers (−5, −5)–(W + 5, H + 5).
    Image framed = image->scaled((w + 10) / e.width, (h + 10) / e.height).translated(-5, -5);
    if (framed.isEmpty())
        return std::nullopt;
    return framed;
}

}  // namespace

Black3Effect::Black3Effect(double width, double height)
    : EffectType(width, height), strip_(Image::fromResource("strip")) {
    bool portrait = width <= height;
    double d = 0.325 * width;
    double e = 0.325 * height;
    frameImage_ = loadFrameImage(portrait, width, height);
    // With a portrait height of 1000 the band spans 335 to 660, and the offsets of 325 put its
    // copies at 10 to 335 and 660 to 985, so the three meet without overlapping.
    if (portrait) {
        cropedRect_ = Rect::make(0, e + 0.01 * height, width, e);
        transformFirst_ = AffineTransform::translation(0, -e);
        transformLast_ = AffineTransform::translation(0, e);
    } else {
        cropedRect_ = Rect::make(d + 0.01 * width, 0, d, height);
        transformFirst_ = AffineTransform::translation(-d, 0);
        transformLast_ = AffineTransform::translation(d, 0);
    }
}

Color Black3Effect::timeLineColor() const {
    return vantro::timeLineColor(Effect::black3);
}

double Black3Effect::stripPhase(double t) {
    if (!std::isfinite(t))
        return 0;
    double whole = std::trunc(t);
    // Adds the fraction to the whole seconds modulo 2: 5.3 gives 0.3 + 1 = 1.3, and 4.3 gives 0.3.
    return (t - whole) + std::fmod(whole, 2.0);
}

Image Black3Effect::apply(const Image& frame, double t) const {
    if (!strip_)
        return frame;
    auto mono = Filter::make(FilterName::photoEffectMono, {{"inputImage", frame}});
    auto m = mono ? mono->outputImage() : std::nullopt;
    if (!m)
        return frame;
    Image band = m->cropped(cropedRect_);
    Rect b = band.extent();
    Rect s0 = strip_->extent();
    // The strip's sides are divisors below, so an empty or infinite extent has to stop here.
    if (band.isEmpty() || s0.isEmpty() || s0.isInfinite())
        return frame;
    double p = stripPhase(t);
    double w = imageSize().width;
    // The strip is enlarged to 7.8 times the band and slides by p frame widths along both axes: at
    // width 1000 and p 1.5 it moves by -1500 each way.
    Image s = strip_->scaled(b.width * 7.8 / s0.width, b.height * 7.8 / s0.height)
                  .translated(-p * w, -p * w);
    auto textured = effects::blend(FilterName::multiplyBlendMode, s, band);
    if (!textured)
        return frame;
    // Trims the oversized strip back to the band, so that the shifted copies cover only their own
    // areas.
    Image tb = textured->cropped(b);
    auto r = effects::blend(FilterName::sourceAtopCompositing, tb, frame);
    if (!r)
        return frame;
    r = effects::blend(FilterName::sourceAtopCompositing, tb.transformed(transformFirst_), *r);
    if (!r)
        return frame;
    r = effects::blend(FilterName::sourceAtopCompositing, tb.transformed(transformLast_), *r);
    if (!r || !frameImage_)
        return frame;
    auto framed = effects::blend(FilterName::darkenBlendMode, *frameImage_, *r);
    if (!framed)
        return frame;
    // Cuts off the 5 units by which the border picture overhangs each side.
    return framed->cropped(frame.extent());
}

}  // namespace vantro
