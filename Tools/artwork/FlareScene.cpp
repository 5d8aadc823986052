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
        // The gaussians are separable: one table per axis.
        std::vector<float> violetX(width_), streakX(width_), violetY(height_), streakY(height_);
        for (int x = 0; x < width_; ++x) {
            double px = x + 0.5;
            violetX[x] = std::exp(-(px - ox) * (px - ox) / violetSigma2);
            streakX[x] = std::exp(-std::pow((px - sx) / (0.45 * width_), 2));
        }
        for (int y = 0; y < height_; ++y) {
            double py = y + 0.5;
            violetY[y] = std::exp(-(py - oy) * (py - oy) / violetSigma2);
            streakY[y] = std::exp(-std::pow((py - sy) / 7, 2));
        }
        auto& d = c.data();
        const float inverseDiagonal = static_cast<float>(1 / diagonal);
        for (int y = 0; y < height_; ++y) {
            const float dy = static_cast<float>(y + 0.5 - sy);
            const float vy = static_cast<float>(violetY[y]), sy1 = static_cast<float>(streakY[y]);
            float* p = d.data() + static_cast<size_t>(y) * width_ * 4;
            for (int x = 0; x < width_; ++x, p += 4) {
                const float dx = static_cast<float>(x + 0.5 - sx);
                float ds = std::sqrt(dx * dx + dy * dy) * inverseDiagonal;
                float warm = (ds - 0.04f) * 1.25f;
                warm = warm < 0 ? 0 : (warm > 1 ? 1 : warm);
                warm = warm * warm * (3 - 2 * warm);
                const float violet = static_cast<float>(violetX[x]) * vy;
                const float streak = static_cast<float>(streakX[x]) * sy1;
                // A warm wash away from the light, violet opposite it, a cool streak through it.
                p[0] = (1 - 0.02f * warm) * (1 - 0.14f * violet) * (1 - 0.16f * streak);
                p[1] = (1 - 0.3f * warm) * (1 - 0.26f * violet) * (1 - 0.07f * streak);
                p[2] = (1 - 0.5f * warm) * (1 - 0.02f * violet);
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
