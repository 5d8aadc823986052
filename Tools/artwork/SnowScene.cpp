/*
 * Draws a looping snowfall in which a flake's position follows directly from the time. The
 * constructor settles the random properties once and draw only reads them, so frames can be drawn
 * in any order or on several threads at once. The movement closes at the loop's end because flakes
 * make whole numbers of falls and sways.
 */
#include <cmath>
#include <random>
#include <vector>

#include "FootageScene.h"

namespace vantro::artwork {

namespace {

constexpr double kTau = 6.283185307179586;

// Falling snow on black in depth layers: near flakes are bigger, softer, brighter and faster.
class SnowScene final : public FootageScene {
  public:
    SnowScene(int w, int h, double loop) : width_(w), height_(h), loop_(loop) {
        std::mt19937 rng(2020);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 460; ++i) {
            Flake f;
            // The power pushes depth towards 0, so far flakes outnumber near ones: a draw of 0.5
            // becomes about 0.33.
            f.z = std::pow(unit(rng), 1.6);
            f.x0 = unit(rng) * w;
            f.y0 = unit(rng) * (h + 2 * kMargin);
            f.loops = f.z < 0.35 ? 1 : f.z < 0.7 ? 2 : 3;
            f.swayCycles = unit(rng) < 0.5 ? 1 : 2;
            f.sway = 6 + 34 * f.z * unit(rng);
            f.phase = unit(rng) * kTau;
            f.radius = 0.9 + 4.2 * f.z * f.z;
            f.feather = 0.7 + 2.8 * f.z * f.z;
            f.brightness = static_cast<float>(0.35 + 0.6 * f.z);
            if (f.z > 0.9 && unit(rng) < 0.35) {
                // A few out-of-focus flakes right before the lens.
                f.radius = 7 + 6 * unit(rng);
                f.feather = 6 + 4 * unit(rng);
                f.brightness = 0.45f;
            }
            flakes_.push_back(f);
        }
    }

    void draw(Canvas& c, double t) const override {
        c.fill({0, 0, 0, 1});
        double span = height_ + 2 * kMargin;
        double u = t / loop_;
        for (const Flake& f : flakes_) {
            // The wrapped path is taller than the picture by a margin at both ends: at height 540
            // the span is 588 and y runs from -24 to 564, so a flake jumps back to the top out of
            // sight.
            double y = std::fmod(f.y0 + f.loops * span * u, span) - kMargin;
            double x = f.x0 + f.sway * std::sin(kTau * f.swayCycles * u + f.phase);
            // Adding the width first keeps fmod's argument positive when the sway carries a flake
            // past the left edge: -10 in a 960 wide frame becomes 950.
            x = std::fmod(x + width_, static_cast<double>(width_));
            Rgba colour{0.93f * f.brightness, 0.97f * f.brightness, 1.0f * f.brightness, 1};
            c.disc(x, y, f.radius, colour, f.feather, Paint::add);
            if (f.radius > 3)
                c.glow(x, y, f.radius * 1.6, {colour.r, colour.g, colour.b, 0.18f}, Paint::add);
        }
    }

  private:
    static constexpr double kMargin = 24;
    struct Flake {
        double x0, y0, z, sway, phase, radius, feather;
        int loops, swayCycles;
        float brightness;
    };
    int width_, height_;
    double loop_;
    std::vector<Flake> flakes_;
};

}  // namespace

std::unique_ptr<FootageScene> makeSnowScene(int width, int height, double loopSeconds) {
    return std::make_unique<SnowScene>(width, height, loopSeconds);
}

}  // namespace vantro::artwork
