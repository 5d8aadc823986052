/*
 * Draws glowing discs and small twinkles on black as a looping animation. The constructor fixes
 * each light's position, colour and phases from a seeded generator; draw only reads them and
 * derives the frame from t, so frames can be drawn in any order. Cycle counts are whole numbers,
 * which makes the sines at u = 1 equal those at u = 0 and closes the loop.
 */
#include <cmath>
#include <random>
#include <vector>

#include "FootageScene.h"

namespace vantro::artwork {

namespace {

constexpr double kTau = 6.283185307179586;

// Out-of-focus city lights on black: large bokeh discs drifting on slow closed paths and
// breathing, with small twinkles between them.
class LightsScene final : public FootageScene {
  public:
    LightsScene(int w, int h, double loop) : loop_(loop) {
        // The fixed seed repeats the same layout, but it depends on the order of the draws: adding
        // or moving a unit(rng) call changes the values after it.
        std::mt19937 rng(77);
        std::uniform_real_distribution<double> unit(0, 1);
        const Rgba palette[] = {
            Rgba::rgb255(255, 196, 92),  Rgba::rgb255(255, 150, 60),  Rgba::rgb255(255, 110, 150),
            Rgba::rgb255(255, 226, 150), Rgba::rgb255(120, 200, 255), Rgba::rgb255(200, 140, 255),
        };
        for (int i = 0; i < 40; ++i) {
            Light l;
            // Starts up to 60 pixels outside the frame, so discs also overlap its borders.
            l.x0 = -60 + unit(rng) * (w + 120);
            l.y0 = -60 + unit(rng) * (h + 120);
            l.ax = 30 + 110 * unit(rng);
            l.ay = 20 + 80 * unit(rng);
            // Truncation gives 1 or 2 whole cycles per loop; a fractional count would make the
            // light jump at the seam.
            l.px = 1 + static_cast<int>(unit(rng) * 2);
            l.py = 1 + static_cast<int>(unit(rng) * 2);
            l.phaseX = unit(rng) * kTau;
            l.phaseY = unit(rng) * kTau;
            // The power favours small discs: a draw of 0.25 gives 26 + 90 * 0.125 = 37.25.
            // Brightness then falls from 0.58 at radius 26 to 0.32 at 116.
            l.radius = 26 + 90 * std::pow(unit(rng), 1.5);
            l.brightness = static_cast<float>(0.58 - 0.26 * (l.radius - 26) / 90);
            l.pulses = 1 + static_cast<int>(unit(rng) * 3);
            l.pulsePhase = unit(rng) * kTau;
            // The modulo keeps the index valid should the product round up to the palette size.
            l.colour =
                palette[static_cast<size_t>(unit(rng) * std::size(palette)) % std::size(palette)];
            lights_.push_back(l);
        }
        for (int i = 0; i < 70; ++i) {
            Twinkle s;
            s.x = unit(rng) * w;
            s.y = unit(rng) * h;
            s.size = 1.5 + 3.5 * unit(rng);
            s.cycles = 2 + static_cast<int>(unit(rng) * 4);
            s.phase = unit(rng) * kTau;
            s.colour = palette[static_cast<size_t>(unit(rng) * 4) % 4];
            twinkles_.push_back(s);
        }
    }

    void draw(Canvas& c, double t) const override {
        c.fill({0, 0, 0, 1});
        double u = t / loop_;
        for (const Light& l : lights_) {
            double x = l.x0 + l.ax * std::sin(kTau * l.px * u + l.phaseX);
            double y = l.y0 + l.ay * std::sin(kTau * l.py * u + l.phaseY);
            // Breathes between 0.24 and 1 times the light's brightness, so a disc never goes fully
            // dark.
            float b =
                l.brightness *
                static_cast<float>(0.62 + 0.38 * std::sin(kTau * l.pulses * u + l.pulsePhase));
            Rgba colour{l.colour.r, l.colour.g, l.colour.b, b};
            c.bokeh(x, y, l.radius, colour, 2 + l.radius * 0.07, Paint::add);
        }
        for (const Twinkle& s : twinkles_) {
            // Cubing shortens the flashes: at the sine's midpoint the value is 0.125 rather than
            // 0.5.
            float b = static_cast<float>(
                std::pow(0.5 + 0.5 * std::sin(kTau * s.cycles * u + s.phase), 3));
            c.glow(s.x, s.y, s.size, {s.colour.r, s.colour.g, s.colour.b, 0.9f * b}, Paint::add);
        }
    }

  private:
    struct Light {
        double x0, y0, ax, ay, phaseX, phaseY, radius, pulsePhase;
        int px, py, pulses;
        float brightness;
        Rgba colour;
    };
    struct Twinkle {
        double x, y, size, phase;
        int cycles;
        Rgba colour;
    };
    double loop_;
    std::vector<Light> lights_;
    std::vector<Twinkle> twinkles_;
};

}  // namespace

std::unique_ptr<FootageScene> makeLightsScene(int width, int height, double loopSeconds) {
    return std::make_unique<LightsScene>(width, height, loopSeconds);
}

}  // namespace vantro::artwork
