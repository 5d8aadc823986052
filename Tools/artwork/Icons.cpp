#include "Icons.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "Canvas.h"
#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"
#include "Core/Resources.h"
#include "Effects/EffectFactory.h"
#include "Imaging/Png.h"
#include "Imaging/Random.h"
#include "Imaging/Renderer.h"

namespace vantro::artwork {

namespace {

// Effects are applied at 540 pixels, and the renderer scales the result down to 200.
constexpr int kStillSize = 540;
constexpr int kIconSize = 200;

}  // namespace

// Geometry is given mostly as fractions of s, so the composition keeps its layout at other sizes.
std::shared_ptr<PixelBuffer> iconStill(int size) {
    Canvas c(size, size);
    double s = size;
    c.verticalGradient({{0.0f, Rgba::rgb255(38, 24, 96)},
                        {0.35f, Rgba::rgb255(150, 50, 150)},
                        {0.55f, Rgba::rgb255(250, 100, 120)},
                        {0.66f, Rgba::rgb255(255, 180, 90)}});
    // Sun with a glow and the retro cuts across its lower half.
    double sunX = 0.5 * s, sunY = 0.5 * s, sunR = 0.19 * s;
    c.glow(sunX, sunY, 0.2 * s, {1.0f, 0.75f, 0.45f, 0.5f}, Paint::add);
    for (int y = static_cast<int>(sunY - sunR - 2); y <= static_cast<int>(sunY + sunR + 2); ++y) {
        // v runs from 0 at the top of the sun to 1 at its bottom and drives both the colour and
        // the cuts.
        double v = (y + 0.5 - (sunY - sunR)) / (2 * sunR);
        Rgba colour = mix(Rgba::rgb255(255, 240, 120), Rgba::rgb255(255, 90, 130),
                          static_cast<float>(std::min(1.0, std::max(0.0, v))));
        // Cuts repeat every 1/14 of the diameter, seven of them in the lower half, and widen from
        // 18% of a period at the middle to 33% at the bottom. At size 540 a period is about 14.7
        // pixels, so they grow from about 2.6 to 4.8 pixels.
        bool cut = v > 0.5 && std::fmod(v * 14, 1.0) < 0.18 + 0.3 * (v - 0.5);
        if (cut)
            continue;
        for (int x = static_cast<int>(sunX - sunR - 2); x <= static_cast<int>(sunX + sunR + 2);
             ++x) {
            double d = std::hypot(x + 0.5 - sunX, y + 0.5 - sunY) - sunR;
            c.paint(x, y, colour, static_cast<float>(std::min(1.0, std::max(0.0, 0.5 - d))),
                    Paint::over);
        }
    }
    // Stars in the upper sky.
    for (int i = 0; i < 40; ++i) {
        // The fractional parts scatter the stars without a random generator, so they land in the
        // same places on each run; the 0.3 keeps them in the top 30%.
        double x = std::fmod(i * 0.618034 * 7.3, 1.0) * s;
        double y = std::fmod(i * 0.414214 * 3.1, 1.0) * 0.3 * s;
        c.disc(x, y, 0.6 + std::fmod(i * 0.37, 1.0), {1, 0.95f, 1, 0.8f}, 0.8, Paint::over);
    }
    // Three ridges, far to near.
    c.fillBelow(
        [&](double x) {
            double u = x / s;
            return s * (0.62 - 0.07 * std::sin(u * 7.1 + 1) - 0.04 * std::sin(u * 17.3));
        },
        Rgba::rgb255(120, 48, 130));
    // Each nearer ridge has to be filled after the one behind it, because fillBelow paints down to
    // the bottom edge.
    c.fillBelow(
        [&](double x) {
            double u = x / s;
            return s * (0.7 - 0.06 * std::sin(u * 5.3 + 2.5) - 0.025 * std::sin(u * 23.0 + 1));
        },
        Rgba::rgb255(30, 110, 140));
    c.fillBelow(
        [&](double x) {
            double u = x / s;
            return s * (0.8 - 0.05 * std::sin(u * 3.7 + 4) - 0.015 * std::sin(u * 31.0));
        },
        Rgba::rgb255(18, 64, 70));
    // A lake with the sun's reflection.
    for (int y = static_cast<int>(0.86 * s); y < size; ++y) {
        double v = (y - 0.86 * s) / (0.14 * s);
        for (int x = 0; x < size; ++x) {
            double u = x / s;
            // The reflection widens from 0.08 of the width at the shore to 0.18 at the bottom, and
            // the sine over y breaks it into horizontal bands.
            double shimmer = std::exp(-std::pow((u - 0.5) / (0.08 + 0.1 * v), 2)) *
                             (0.5 + 0.5 * std::sin(y * 1.3));
            Rgba water = mix(Rgba::rgb255(60, 40, 120), Rgba::rgb255(255, 150, 120),
                             static_cast<float>(0.7 * shimmer));
            c.paint(x, y, water, 1, Paint::over);
        }
    }
    return c.toPixels();
}

bool writeIcons(const std::string& dir) {
    setResourcesDirectory(dir);
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    seedRandom(7);
    Image still = Image::fromPixels(iconStill(kStillSize));
    EffectFactory factory(kStillSize, kStillSize);
    queue->runPending();
    Renderer renderer;
    bool ok = true;
    for (Effect e : selectableEffects()) {
        Image tile = factory.effectFor(e)->apply(still, effectRow(e).iconSeconds);
        auto pixels =
            renderer.render(tile, Rect::make(0, 0, kStillSize, kStillSize), kIconSize, kIconSize);
        std::string path = dir + "/" + iconName(e).value_or("") + ".png";
        if (!pixels || pixels->width != kIconSize || !writePNG(path, *pixels)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    setMainQueue(nullptr);
    return ok;
}

}  // namespace vantro::artwork
