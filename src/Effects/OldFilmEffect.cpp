/*
 * Chains a mono filter, the zoom and a vignette, returning the original colour frame if either
 * filter gives nothing. The time is ignored, so the flicker comes only from the random draw.
 */
#include "Effects/OldFilmEffect.h"

#include "Effects/Effect.h"
#include "Imaging/Filter.h"
#include "Imaging/Random.h"

namespace vantro {

Color OldFilmEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::oldFilm);
}

Image OldFilmEffect::apply(const Image& frame, double) const {
    return applyWithIntensity(frame, randomUniform(1.0, 1.4));
}

Image OldFilmEffect::applyWithIntensity(const Image& frame, double intensity) const {
    auto mono = Filter::make(FilterName::photoEffectMono, {{"inputImage", frame}});
    auto m = mono ? mono->outputImage() : std::nullopt;
    if (!m)
        return frame;
    // Zooming the input first keeps the vignette at the frame's edges instead of enlarging it too.
    auto vignette = Filter::make(
        FilterName::vignette,
        {{"inputImage", zoomIn(*m)}, {"inputIntensity", intensity}, {"inputRadius", 9.0}});
    if (!vignette)
        return frame;
    return vignette->outputImage().value_or(frame);
}

}  // namespace vantro
