#include <cmath>
#include <random>
#include <vector>

#include "FootageScene.h"
#include "Noise.h"

namespace vantro::artwork {

namespace {

constexpr double kTau = 6.283185307179586;

// A starfield on black: a faint nebula, and three layers of stars gliding left at different
// speeds (each layer's pattern repeats across the width, so it wraps seamlessly), twinkling,
// with two shooting stars per loop.
class SpaceScene final : public FootageScene {
  public:
    SpaceScene(int w, int h, double loop) : width_(w), height_(h), loop_(loop), nebula_(w, h) {
        std::mt19937 rng(1969);
        std::uniform_real_distribution<double> unit(0, 1);
        const Rgba tints[] = {Rgba::rgb255(255, 255, 255), Rgba::rgb255(190, 215, 255),
                              Rgba::rgb255(255, 228, 190), Rgba::rgb255(215, 200, 255)};
        struct LayerPlan {
            int count;
            int repeats;  // copies of the pattern across the width
            double size, brightness;
        };
        const LayerPlan plans[] = {{200, 4, 0.9, 0.8}, {150, 2, 1.3, 1.0}, {70, 1, 1.9, 1.0}};
        for (int layer = 0; layer < 3; ++layer) {
            const LayerPlan& s = plans[layer];
            double period = static_cast<double>(w) / s.repeats;
            for (int i = 0; i < s.count; ++i) {
                Star star;
                star.x0 = unit(rng) * period;
                star.y = unit(rng) * h;
                star.period = period;
                star.radius = s.size * (0.6 + 0.8 * unit(rng));
                star.brightness = static_cast<float>(s.brightness * (0.6 + 0.4 * unit(rng)));
                star.cycles = 2 + static_cast<int>(unit(rng) * 5);
                star.phase = unit(rng) * kTau;
                star.colour = tints[static_cast<size_t>(unit(rng) * 4) % 4];
                star.near = layer == 2;
                stars_.push_back(star);
            }
        }
        // The nebula: coloured clouds from fractal noise, kept dim so the screen blend tints the
        // video only lightly.
        auto& d = nebula_.data();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double u = static_cast<double>(x) / h, v = static_cast<double>(y) / h;
                double n1 = fractalNoise(u * 2.2, v * 2.2, 5, 3);
                double n2 = fractalNoise(u * 3.1 + 7, v * 3.1, 5, 11);
                double a = std::max(0.0, n1 - 0.45) * 0.55;
                double b = std::max(0.0, n2 - 0.5) * 0.5;
                float* p = d.data() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = static_cast<float>(0.55 * a + 0.15 * b);
                p[1] = static_cast<float>(0.12 * a + 0.25 * b);
                p[2] = static_cast<float>(0.85 * a + 0.75 * b);
                p[3] = 1;
            }
        }
    }

    void draw(Canvas& c, double t) const override {
        c.data() = nebula_.data();
        double u = t / loop_;
        for (const Star& s : stars_) {
            // Each layer moves one pattern period per loop.
            double x = std::fmod(s.x0 - s.period * u + 4 * s.period, s.period);
            float twinkle =
                static_cast<float>(0.72 + 0.28 * std::sin(kTau * s.cycles * u + s.phase));
            Rgba colour{s.colour.r, s.colour.g, s.colour.b, s.brightness * twinkle};
            for (double copy = x; copy < width_ + 4; copy += s.period) {
                c.disc(copy, s.y, s.radius, colour, 0.9, Paint::add);
                if (s.near) {
                    c.glow(copy, s.y, s.radius * 3,
                           {colour.r, colour.g, colour.b, 0.25f * colour.a}, Paint::add);
                }
            }
        }
        shootingStar(c, u, 0.18, 0.22, 0.12, -0.35);
        shootingStar(c, u, 0.63, 0.7, 0.25, -0.2);
    }

  private:
    // A streak crossing from (x0, y0) (fractions of the frame) during [start, start + 0.08) of
    // the loop, heading down-left at `slope`.
    void shootingStar(Canvas& c, double u, double start, double x0, double y0, double slope) const {
        double p = (u - start) / 0.08;
        if (p < 0 || p >= 1)
            return;
        double fade = std::sin(p * kTau / 2);
        double hx = x0 * width_ + 0.5 * width_ * p, hy = y0 * height_ - slope * 0.5 * width_ * p;
        for (int k = 0; k < 40; ++k) {
            double back = k * 4.0;
            double x = hx - back, y = hy + slope * back;
            float a = static_cast<float>(fade * (1 - k / 40.0));
            c.disc(x, y, 1.4 * (1 - k / 60.0), {1, 1, 1, a}, 1.2, Paint::add);
        }
        c.glow(hx, hy, 6, {0.8f, 0.9f, 1, static_cast<float>(0.6 * fade)}, Paint::add);
    }

    struct Star {
        double x0, y, period, radius, phase;
        int cycles;
        float brightness;
        Rgba colour;
        bool near;
    };
    int width_, height_;
    double loop_;
    Canvas nebula_;
    std::vector<Star> stars_;
};

}  // namespace

std::unique_ptr<FootageScene> makeSpaceScene(int width, int height, double loopSeconds) {
    return std::make_unique<SpaceScene>(width, height, loopSeconds);
}

}  // namespace vantro::artwork
