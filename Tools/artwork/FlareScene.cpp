#include <cmath>
#include <vector>

#include "FootageScene.h"

namespace vantro::artwork {

namespace {

constexpr double kTau = 6.283185307179586;

// A lens flare for multiplying: white where the light is, a warm wash away from it, a violet
// glow in the opposite corner, a halo, tinted ghosts along the line through the centre and a
// faint anamorphic streak. The light circles the frame once per loop.
class FlareScene final : public FootageScene {
  public:
    FlareScene(int w, int h, double loop) : width_(w), height_(h), loop_(loop) {}

    void draw(Canvas& c, double t) const override {
        double u = t / loop_;
        double cx = width_ / 2.0, cy = height_ / 2.0;
        double angle = kTau * u + 3.6;
        double sx = cx + 0.40 * width_ * std::cos(angle);
        double sy = cy + 0.30 * height_ * std::sin(angle);
        double ox = 2 * cx - sx, oy = 2 * cy - sy;
        double diagonal = std::hypot(width_, height_);
        double violetSigma2 = 2 * std::pow(0.33 * width_, 2);
        auto& d = c.data();
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                double px = x + 0.5, py = y + 0.5;
                double ds = std::hypot(px - sx, py - sy) / diagonal;
                double warm = std::min(1.0, std::max(0.0, (ds - 0.04) / 0.8));
                warm = warm * warm * (3 - 2 * warm);
                double r = 1 - 0.02 * warm, g = 1 - 0.22 * warm, b = 1 - 0.40 * warm;
                double dv2 = (px - ox) * (px - ox) + (py - oy) * (py - oy);
                double violet = std::exp(-dv2 / violetSigma2);
                r *= 1 - 0.14 * violet;
                g *= 1 - 0.26 * violet;
                b *= 1 - 0.02 * violet;
                // The streak: a cool band through the light.
                double streak = std::exp(-std::pow((py - sy) / 7, 2)) *
                                std::exp(-std::pow((px - sx) / (0.45 * width_), 2));
                r *= 1 - 0.16 * streak;
                g *= 1 - 0.07 * streak;
                float* p = d.data() + (static_cast<size_t>(y) * width_ + x) * 4;
                p[0] = static_cast<float>(r);
                p[1] = static_cast<float>(g);
                p[2] = static_cast<float>(b);
                p[3] = 1;
            }
        }
        c.ring(sx, sy, 0.26 * height_, 16, {1.0f, 0.82f, 0.9f, 0.5f}, 16, Paint::multiply);
        c.ring(sx, sy, 0.26 * height_ + 14, 8, {0.8f, 0.9f, 1.0f, 0.45f}, 10, Paint::multiply);
        struct Ghost {
            double along, radius;
            Rgba tint;
            double feather;
        };
        const Ghost ghosts[] = {
            {0.55, 26, {0.78f, 0.92f, 1.0f, 0.55f}, 10},
            {0.85, 60, {0.9f, 1.0f, 0.82f, 0.4f}, 24},
            {1.25, 38, {1.0f, 0.86f, 0.7f, 0.55f}, 8},
            {1.55, 110, {0.86f, 0.8f, 1.0f, 0.35f}, 40},
            {1.9, 18, {0.75f, 0.9f, 1.0f, 0.6f}, 6},
            {2.2, 70, {1.0f, 0.8f, 0.88f, 0.35f}, 30},
        };
        for (const Ghost& g : ghosts) {
            double gx = sx + (cx - sx) * g.along, gy = sy + (cy - sy) * g.along;
            c.disc(gx, gy, g.radius, g.tint, g.feather, Paint::multiply);
        }
    }

  private:
    int width_, height_;
    double loop_;
};

}  // namespace

std::unique_ptr<FootageScene> makeFlareScene(int width, int height, double loopSeconds) {
    return std::make_unique<FlareScene>(width, height, loopSeconds);
}

}  // namespace vantro::artwork
