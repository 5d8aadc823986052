/*
 * Loads the overlay images up front and leaves the date text to a job on the main queue. For each
 * frame, apply draws two random numbers; applyWithDraws then lays the labels on, makes two
 * colour-masked copies, rejoins them with one shifted, multiplies in the stripes, crops and zooms.
 * The text passes between the queue and rendering through an atomic pointer to an immutable image,
 * so a frame can be built while a new text is being published. If a mask image is missing or one
 * of the copies cannot be made or joined, the frame comes back unchanged and unzoomed.
 */
#include "Effects/Glitch.h"

#include "Core/MainQueue.h"
#include "Core/Resources.h"
#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"
#include "Imaging/Filter.h"
#include "Imaging/Random.h"
#include "Imaging/TextImage.h"

namespace vantro {

namespace {

// The on-screen-display font, then the system's plain fonts when it is missing.
const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// An empty or unbounded image counts as 0 × 0, which GlitchLayout turns into scale 0 instead of an
// infinite or NaN one.
Size sizeOf(const Image& image) {
    return image.isEmpty() || image.extent().isInfinite() ? Size{} : image.extent().size();
}

}  // namespace

Glitch::Glitch(double width, double height)
    : EffectType(width, height),
      imageText_(std::make_shared<TextSlot>(std::make_shared<const Image>())),
      greenImage_(Image::fromResource("green")),
      redImage_(Image::fromResource("regblue")),
      cameraImage_(Image::fromResource("Camera Play")),
      sourceImage_(Image::fromResource("SOURCE IPHONE")) {
    // The lambda holds the slot, not the effect, so a factory dropped before the queue runs is
    // harmless.
    mainQueue().async(
        [slot = imageText_] { slot->store(std::make_shared<const Image>(makeTextImage())); });
}

Color Glitch::timeLineColor() const {
    return vantro::timeLineColor(Effect::glitch);
}

Image Glitch::makeTextImage() {
    std::vector<std::string> lines = {"6: 25 PM", "25. 04. 2020 Sat"};
    std::vector<std::string> fonts;
    if (auto path = resourcePath("vcr-osd", "ttf"))
        fonts.push_back(*path);
    for (const char* f : kFallbackFonts)
        fonts.emplace_back(f);
    // The first font that renders wins, so the order of the list is the order of preference.
    for (const auto& font : fonts) {
        if (auto text = vantro::renderTextImage(lines, font, 17, 5, 1, 1, 1, 1))
            return *text;
    }
    return Image();
}

void Glitch::renderTextImage() const {
    imageText_->store(std::make_shared<const Image>(makeTextImage()));
}

// The loaded pointer keeps its image alive even if another text is stored meanwhile.
Image Glitch::imageText() const {
    auto text = imageText_->load();
    return text ? *text : Image();
}

GlitchLayout Glitch::layout() const {
    return GlitchLayout::make(imageSize(), translationX(), translationY(),
                              cameraImage_ ? sizeOf(*cameraImage_) : Size{},
                              sourceImage_ ? sizeOf(*sourceImage_) : Size{}, sizeOf(imageText()));
}

Image Glitch::addHeadUpDisplay(const Image& frame) const {
    auto filter = Filter::make(FilterName::sourceAtopCompositing);
    if (!filter || !cameraImage_ || !sourceImage_)
        return frame;
    // One copy of the text serves both the layout and the drawing. Loading it twice could pair the
    // old text's size with the new picture.
    Image text = imageText();
    GlitchLayout l = GlitchLayout::make(imageSize(), translationX(), translationY(),
                                        sizeOf(*cameraImage_), sizeOf(*sourceImage_), sizeOf(text));
    const Image layers[] = {
        effects::placed(text, l.textScale, l.text),
        effects::placed(*cameraImage_, l.cameraScale, l.camera),
        effects::placed(*sourceImage_, l.sourceScale, l.source),
    };
    Image r = frame;
    // Each result becomes the background of the next label. A failure at any step drops the labels
    // already laid and returns the bare frame.
    for (const Image& layer : layers) {
        filter->setValue("inputBackgroundImage", r);
        filter->setValue("inputImage", layer);
        auto out = filter->outputImage();
        if (!out)
            return frame;
        r = *out;
    }
    return r;
}

Image Glitch::stripes(const Image& x, double width) const {
    auto generator = Filter::make(FilterName::stripesGenerator);
    if (!generator)
        return x;
    // Multiplying by these two greys darkens slightly: a channel of 1.0 becomes 0.87 or 0.85.
    generator->setValue("inputColor0", FilterColor{0.87, 0.87, 0.87, 1});
    generator->setValue("inputColor1", FilterColor{0.85, 0.85, 0.85, 1});
    generator->setValue("inputWidth", width);
    generator->setValue("inputSharpness", 0.0);
    auto s = generator->outputImage();
    if (!s)
        return x;
    // A quarter turn (π/2) lays the generator's upright stripes flat.
    Image horizontal = s->transformed(AffineTransform::rotation(1.5707963267948966));
    return effects::blend(FilterName::multiplyBlendMode, horizontal, x).value_or(x);
}

Image Glitch::apply(const Image& frame, double) const {
    if (!greenImage_ || !redImage_)
        return frame;
    double d = randomUniform(0, 25);
    double width = randomUniform(10, 100);
    return applyWithDraws(frame, d, width);
}

Image Glitch::applyWithDraws(const Image& frame, double d, double stripeWidth) const {
    if (!greenImage_ || !redImage_)
        return frame;
    Image h = addHeadUpDisplay(frame);
    Size size = frame.extent().size();
    auto g =
        effects::blend(FilterName::minimumCompositing, effects::stretched(*greenImage_, size), h);
    auto m =
        effects::blend(FilterName::minimumCompositing, effects::stretched(*redImage_, size), h);
    if (!g || !m)
        return frame;
    // With d = 10 and a frame starting at x = 0, the shifted copy begins at x = 10, so the
    // leftmost 10 columns show only the green copy.
    auto x = effects::blend(FilterName::maximumCompositing, m->translated(d, 0), *g);
    if (!x)
        return frame;
    Image striped = stripes(*x, stripeWidth);
    // The crop removes the part shifted past the right edge, so the zoom starts from the frame's
    // own rectangle.
    return zoomIn(striped.cropped(frame.extent()));
}

}  // namespace vantro
