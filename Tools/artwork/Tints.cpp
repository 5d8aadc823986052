/*
 * Generates still images by evaluating colour formulas per pixel or painting shapes on a canvas,
 * then writes each as a PNG. The gradient and texture pictures are lambdas over 0...1 coordinates
 * handed to shaded; strip then paints random marks on top, while frame and solid work on a canvas
 * directly. writeTints builds and saves the images one after another and gathers the outcomes in
 * one flag. The random marks come from a fixed seed, so runs repeat.
 */
#include "Tints.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "Canvas.h"
#include "Imaging/Png.h"
#include "Noise.h"

namespace vantro::artwork {

namespace {

using Shade = std::function<Rgba(double u, double v)>;

// Fills a canvas from a function of the pixel centre in 0...1 (u right, v down).
Canvas shaded(int w, int h, const Shade& shade) {
    Canvas c(w, h);
    auto& d = c.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba s = shade((x + 0.5) / w, (y + 0.5) / h);
            float* p = d.data() + (static_cast<size_t>(y) * w + x) * 4;
            // Shade functions return straight alpha; the canvas receives the colour already
            // multiplied by it.
            p[0] = s.r * s.a;
            p[1] = s.g * s.a;
            p[2] = s.b * s.a;
            p[3] = s.a;
        }
    }
    return c;
}

// Smoothstep: 0 at a, 1 at b, level at both ends and clamped outside. The limits may be given in
// falling order, as raindow does, which reverses the ramp, but they must differ because b - a is
// the divisor.
float smooth(double a, double b, double x) {
    double t = std::min(1.0, std::max(0.0, (x - a) / (b - a)));
    return static_cast<float>(t * t * (3 - 2 * t));
}

// Four pop-art colours, one per quarter.
Canvas colors4() {
    const Rgba quarter[2][2] = {
        {Rgba::rgb255(255, 226, 64), Rgba::rgb255(255, 104, 184)},
        {Rgba::rgb255(72, 214, 255), Rgba::rgb255(150, 255, 110)},
    };
    return shaded(512, 512, [&](double u, double v) {
        Rgba c = quarter[v < 0.5 ? 0 : 1][u < 0.5 ? 0 : 1];
        // A slight sheen towards each quarter's centre.
        double cu = std::fmod(u, 0.5) * 2 - 0.5, cv = std::fmod(v, 0.5) * 2 - 0.5;
        // cu and cv run from -0.5 to 0.5 within a quarter. The lift is 0.08 at the centre, 0.04 in
        // the middle of a side and 0 in the corners.
        float lift = static_cast<float>(0.08 * (1 - std::min(1.0, 2 * (cu * cu + cv * cv))));
        return mix(c, {1, 1, 1, 1}, lift);
    });
}

// Nine duotone gradients, one per cell of a 3 × 3 grid.
Canvas duoColor9() {
    const std::pair<Rgba, Rgba> pairs[9] = {
        {Rgba::rgb255(255, 120, 170), Rgba::rgb255(255, 210, 110)},
        {Rgba::rgb255(90, 220, 255), Rgba::rgb255(170, 120, 255)},
        {Rgba::rgb255(190, 255, 120), Rgba::rgb255(60, 210, 190)},
        {Rgba::rgb255(255, 170, 80), Rgba::rgb255(255, 90, 120)},
        {Rgba::rgb255(255, 240, 120), Rgba::rgb255(120, 230, 255)},
        {Rgba::rgb255(210, 140, 255), Rgba::rgb255(255, 130, 200)},
        {Rgba::rgb255(110, 255, 200), Rgba::rgb255(250, 250, 140)},
        {Rgba::rgb255(255, 110, 110), Rgba::rgb255(140, 170, 255)},
        {Rgba::rgb255(130, 200, 255), Rgba::rgb255(150, 255, 150)},
    };
    return shaded(600, 600, [&](double u, double v) {
        // The cap holds both indices at 2 should u or v reach 1.
        int col = std::min(2, static_cast<int>(u * 3)), row = std::min(2, static_cast<int>(v * 3));
        double fu = u * 3 - col, fv = v * 3 - row;
        const auto& [a, b] = pairs[row * 3 + col];
        // The mix follows the cell's diagonal: it starts from a at the top left, is even at the
        // centre and ends at b at the bottom right.
        return mix(a, b, smooth(0, 1, (fu + fv) / 2));
    });
}

// A diagonal two-colour gradient with a soft light spot.
Canvas wash(Rgba from, Rgba to, double spotU, double spotV) {
    return shaded(640, 640, [=](double u, double v) {
        // The weights add up to 1, so the blend spans the picture from the top left to the bottom
        // right corner, leaning towards the horizontal.
        Rgba c = mix(from, to, smooth(0, 1, 0.65 * u + 0.35 * v));
        double d = std::hypot(u - spotU, v - spotV);
        // A quarter of white at the spot itself, fading to none at a distance of 0.6.
        return mix(c, {1, 1, 1, 1}, 0.25f * (1 - smooth(0, 0.6, d)));
    });
}

Canvas solid(Rgba c) {
    Canvas canvas(480, 270);
    canvas.fill(c);
    return canvas;
}

// A soft rainbow arc on transparent, low in the picture so that sliding up carries it across.
Canvas raindow() {
    const Rgba bands[] = {
        Rgba::rgb255(255, 40, 60),  Rgba::rgb255(255, 140, 30), Rgba::rgb255(255, 230, 40),
        Rgba::rgb255(60, 220, 80),  Rgba::rgb255(40, 170, 255), Rgba::rgb255(80, 80, 255),
        Rgba::rgb255(170, 60, 230),
    };
    const int n = 7;
    return shaded(800, 800, [&](double u, double v) {
        // The circle's centre lies below the picture, at v = 1.12, so just the upper part of the
        // ring shows; its outer edge peaks at v = 0.40.
        double r = std::hypot(u - 0.5, (v - 1.12) * 1.0);
        double inner = 0.42, outer = 0.72;
        double q = (outer - r) / (outer - inner);  // 0 at the outer edge (red), 1 inside (violet)
        // These limits are where the edge ramps below reach 0, so the early exit leaves no visible
        // step.
        if (q < -0.1 || q > 1.1)
            return Rgba{0, 0, 0, 0};
        // Half a band is taken off so that a colour is pure in the middle of its band: q = 0.5
        // gives 3.0, plain green. The clamp holds the end colours beyond the first and last
        // middles.
        double pos = std::min(n - 1.0, std::max(0.0, q * n - 0.5));
        int i = static_cast<int>(pos);
        Rgba c = mix(bands[i], bands[std::min(n - 1, i + 1)], static_cast<float>(pos - i));
        float edge = smooth(-0.1, 0.08, q) * (1 - smooth(0.92, 1.1, q));
        // Fading out towards the ends of the arc.
        float ends = smooth(1.05, 0.7, v);
        // The fades go into alpha alone; shaded multiplies the colour by it afterwards.
        c.a = 0.62f * edge * ends;
        return c;
    });
}

// Film dust and grain, nearly white, for the black-and-white bands.
Canvas strip() {
    const int size = 1024;
    Canvas c = shaded(size, size, [](double u, double v) {
        // Grain is squared below, which keeps weak grain pale, and blotches darken only where
        // their noise exceeds 0.55. The darkest value the formula can reach is 0.71.
        double grain = fractalNoise(u * 180, v * 180, 3, 7);
        double blotch = fractalNoise(u * 14, v * 14, 4, 19);
        float value =
            static_cast<float>(0.97 - 0.16 * grain * grain - 0.1 * smooth(0.55, 0.8, blotch));
        return Rgba{value, value * 0.985f, value * 0.96f, 1};
    });
    // One generator feeds scratches, flecks and hairs in turn, so adding or removing a draw
    // changes the marks that come after it.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, size), unit(0, 1);
    // Scratches: thin vertical lines of varying length.
    for (int i = 0; i < 70; ++i) {
        double x = pos(rng), y0 = pos(rng), len = 60 + unit(rng) * 500;
        float shade = static_cast<float>(0.45 + 0.35 * unit(rng));
        // The line wavers by up to 3 pixels, with i shifting the wave from scratch to scratch, and
        // is cut off at the bottom edge.
        for (int y = static_cast<int>(y0); y < std::min<double>(size, y0 + len); ++y)
            c.paint(static_cast<int>(x + 3 * std::sin(y * 0.01 + i)), y, {shade, shade, shade, 1},
                    0.8f, Paint::over);
    }
    // Dust flecks and hairs.
    for (int i = 0; i < 260; ++i) {
        // Cubing favours small flecks: a draw of 0.5 gives a radius of 1.1, while the largest come
        // close to 4.6.
        double r = 0.6 + std::pow(unit(rng), 3) * 4;
        float shade = static_cast<float>(0.2 + 0.5 * unit(rng));
        c.disc(pos(rng), pos(rng), r, {shade, shade, shade, 1}, 0.8, Paint::over);
    }
    for (int i = 0; i < 12; ++i) {
        double x = pos(rng), y = pos(rng), a = unit(rng) * 6.28;
        // A hair is a chain of 40 dots 1.5 pixels apart, about 60 pixels long, whose direction
        // turns by at most 0.25 radians per step.
        for (int k = 0; k < 40; ++k) {
            x += std::cos(a) * 1.5;
            y += std::sin(a) * 1.5;
            a += (unit(rng) - 0.5) * 0.5;
            c.disc(x, y, 0.7, {0.35f, 0.35f, 0.35f, 1}, 0.7, Paint::over);
        }
    }
    return c;
}

// White panels on black: three windows, side by side (horizontal) or stacked (vertical).
// Edges are in fractions of the frame, matching the three band copies.
Canvas frame(bool vertical) {
    const int longSide = 1600, shortSide = 900;
    int w = vertical ? shortSide : longSide, h = vertical ? longSide : shortSide;
    Canvas c(w, h);
    c.fill({0.02f, 0.02f, 0.02f, 1});
    // Start and end of each window along the long side. The gaps between windows are 0.012, about
    // 19 of 1600 pixels.
    const double cuts[3][2] = {{0.022, 0.329}, {0.341, 0.654}, {0.666, 0.978}};
    const double across[2] = {0.04, 0.96};
    for (const auto& cut : cuts) {
        double x0, x1, y0, y1;
        if (vertical) {
            x0 = across[0] * w;
            x1 = across[1] * w;
            y0 = cut[0] * h;
            y1 = cut[1] * h;
        } else {
            x0 = cut[0] * w;
            x1 = cut[1] * w;
            y0 = across[0] * h;
            y1 = across[1] * h;
        }
        // Measured on the shorter side, so both orientations get the same corners of 22.5 pixels.
        double radius = 0.025 * std::min(w, h);
        c.roundedRect(x0, y0, x1, y1, radius, {0.78f, 0.78f, 0.78f, 1}, 1.2, Paint::over);
        // A soft inner shade: the panel brightens to white towards its centre.
        double inset = 0.02 * std::min(w, h);
        // The white panel sits 18 pixels inside the grey one, and its 45 pixel feather blends the
        // two.
        c.roundedRect(x0 + inset, y0 + inset, x1 - inset, y1 - inset, radius, {1, 1, 1, 1},
                      2.5 * inset, Paint::over);
    }
    return c;
}

// Prints the failing path itself, so the caller needs just the returned flag.
bool save(const std::string& dir, const std::string& name, const Canvas& canvas) {
    std::string path = dir + "/" + name + ".png";
    if (!writePNG(path, *canvas.toPixels())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeTints(const std::string& dir) {
    // &= still evaluates the save on its right after an earlier one failed, so one bad file does
    // not keep the others from being written.
    bool ok = true;
    ok &= save(dir, "colors4", colors4());
    ok &= save(dir, "Duo_Color_9", duoColor9());
    ok &= save(dir, "mirror1",
               wash(Rgba::rgb255(255, 186, 70), Rgba::rgb255(255, 84, 40), 0.2, 0.25));
    ok &= save(dir, "mirror2",
               wash(Rgba::rgb255(70, 150, 255), Rgba::rgb255(40, 226, 255), 0.8, 0.7));
    ok &= save(dir, "mirror3",
               wash(Rgba::rgb255(255, 70, 190), Rgba::rgb255(255, 150, 90), 0.3, 0.7));
    ok &= save(dir, "mirror4",
               wash(Rgba::rgb255(40, 255, 180), Rgba::rgb255(110, 120, 255), 0.7, 0.3));
    ok &= save(dir, "green", solid({0, 1, 0, 1}));
    ok &= save(dir, "red", solid({1, 0, 0, 1}));
    ok &= save(dir, "blue", solid({0, 0, 1, 1}));
    ok &= save(dir, "regblue", solid({1, 0, 1, 1}));
    ok &= save(dir, "Raindow", raindow());
    ok &= save(dir, "strip", strip());
    ok &= save(dir, "frameVert", frame(true));
    ok &= save(dir, "frameHor", frame(false));
    return ok;
}

}  // namespace vantro::artwork
