/*
 * Builds two transparent label bitmaps from rendered text and simple shapes and saves them as
 * PNGs. Both texts are rendered before anything is written, so an unusable font leaves no files
 * behind. Each label is then drawn twice on its canvas, first as an offset shadow and then in
 * white on top.
 */
#include "Labels.h"

#include <cmath>
#include <cstdio>

#include "Canvas.h"
#include "Imaging/Png.h"
#include "Imaging/Renderer.h"
#include "Imaging/TextImage.h"

namespace vantro::artwork {

namespace {

const Rgba kWhite{1, 1, 1, 1};
const Rgba kShadow{0, 0, 0, 0.5f};
constexpr int kShadowOffset = 3;

std::shared_ptr<PixelBuffer> textPixels(const std::string& text, const std::string& font,
                                        double size) {
    auto image = renderTextImage({text}, font, size, 0, 1, 1, 1, 1);
    if (!image)
        return nullptr;
    Rect e = image->extent();
    // Rounding the extent up to whole pixels keeps a fractional last row or column from being cut
    // off; the render starts at e.x, e.y because the extent need not begin at zero.
    int w = static_cast<int>(std::ceil(e.width)), h = static_cast<int>(std::ceil(e.height));
    return Renderer::shared().render(*image, Rect::make(e.x, e.y, w, h), w, h);
}

// A camcorder: body and lens hood.
void camera(Canvas& c, double x, double y, const Rgba& colour) {
    c.roundedRect(x, y + 14, x + 70, y + 62, 8, colour, 1.2, Paint::over);
    // The hood widens from 16 pixels tall near the body to 44 at its far end, after a gap of 4.
    c.polygon({{x + 74, y + 30}, {x + 100, y + 16}, {x + 100, y + 60}, {x + 74, y + 46}}, colour,
              Paint::over);
    c.disc(x + 18, y + 8, 8, colour, 1.2, Paint::over);
    c.disc(x + 44, y + 8, 8, colour, 1.2, Paint::over);
}

void play(Canvas& c, double x, double y, const Rgba& colour) {
    c.polygon({{x, y + 12}, {x + 34, y + 38}, {x, y + 64}}, colour, Paint::over);
}

bool save(const std::string& dir, const std::string& name, const Canvas& canvas) {
    std::string path = dir + "/" + name + ".png";
    if (!writePNG(path, *canvas.toPixels())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeLabels(const std::string& dir, const std::string& fontPath) {
    const double fontSize = 64;
    auto playText = textPixels("PLAY", fontPath, fontSize);
    auto sourceText = textPixels("SOURCE: PHONE", fontPath, fontSize);
    if (!playText || !sourceText) {
        std::fprintf(stderr, "cannot render the labels with %s\n", fontPath.c_str());
        return false;
    }
    const int height = 84;
    {
        int w = 170 + playText->width + 12;
        Canvas c(w, height);
        // The shadow pass has to come first, or it would darken the white artwork.
        for (int pass = 0; pass < 2; ++pass) {
            double o = pass == 0 ? kShadowOffset : 0;
            const Rgba& colour = pass == 0 ? kShadow : kWhite;
            camera(c, 6 + o, 4 + o, colour);
            play(c, 122 + o, 0 + o, colour);
            // The text is rendered white, so tinting it with the pass colour gives either the
            // half-transparent black shadow or the white label. The text starts at x = 170, right
            // of the two icons, and the 12 spare pixels in w leave room for the shadow's offset of
            // 3.
            c.stamp(*playText, static_cast<int>(170 + o),
                    static_cast<int>((height - playText->height) / 2 + o), colour);
        }
        if (!save(dir, "Camera Play", c))
            return false;
    }
    {
        int w = sourceText->width + 16;
        Canvas c(w, height);
        for (int pass = 0; pass < 2; ++pass) {
            double o = pass == 0 ? kShadowOffset : 0;
            c.stamp(*sourceText, static_cast<int>(4 + o),
                    static_cast<int>((height - sourceText->height) / 2 + o),
                    pass == 0 ? kShadow : kWhite);
        }
        // A failure here leaves the first label already written.
        if (!save(dir, "SOURCE IPHONE", c))
            return false;
    }
    return true;
}

}  // namespace vantro::artwork
