/*
 * Draws the footage behind the onboarding pages and gives the speed and effect strokes that go on
 * top of it. The caller gets a scene by name from make and asks it for one frame at a time; draw
 * turns the time into u, the fraction of the loop that has passed. Scenes keep no state between
 * frames: positions follow from u through whole turns or a wrapped remainder, so u = 1 gives the
 * same picture as u = 0. Later calls paint over earlier ones, so their order within draw matters.
 * The loop length must not be zero, because draw divides by it.
 */
#include "OnboardingScenes.h"

#include <cmath>
#include <random>

namespace vantro::onboarding {

using artwork::Canvas;
using artwork::Paint;
using artwork::Rgba;

namespace {

constexpr double kTau = 6.283185307179586;

// Evening sky with lights drifting up and a slowly breathing sun: the welcome page.
class WelcomeScene final : public OnboardingScene {
  public:
    WelcomeScene(int w, int h, double loop) : w_(w), h_(h), loop_(loop) {
        // The fixed seed makes repeated runs draw the same lights. Each light takes its random
        // numbers in a set order, so adding or moving a call to unit rearranges the whole sky.
        std::mt19937 rng(1406);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 70; ++i) {
            Light l;
            l.x = unit(rng) * w;
            l.y0 = unit(rng);
            l.z = unit(rng);
            // The larger, brighter lights (z from 0.5 up) rise twice per loop, the others once.
            // The count must be whole, or a light would jump where the loop wraps.
            l.loops = l.z < 0.5 ? 1 : 2;
            l.phase = unit(rng) * kTau;
            l.hue = unit(rng);
            lights_.push_back(l);
        }
    }

    void draw(Canvas& c, double t) const override {
        const double u = t / loop_;
        c.verticalGradient({{0.0f, Rgba::rgb255(24, 10, 58)},
                            {0.45f, Rgba::rgb255(128, 30, 112)},
                            {0.8f, Rgba::rgb255(236, 96, 72)},
                            {1.0f, Rgba::rgb255(255, 170, 84)}});
        // Swings between 0 and 1 once per loop: at u = 0.25 it is 1 and the glow's radius is 0.25
        // of the width, at u = 0.75 it is 0 and the radius is 0.22.
        const double breath = 0.5 + 0.5 * std::sin(kTau * u);
        c.glow(w_ * 0.5, h_ * 0.72, w_ * (0.22 + 0.03 * breath), {1.0f, 0.78f, 0.45f, 0.55f},
               Paint::add);
        c.disc(w_ * 0.5, h_ * 0.72, w_ * 0.16, Rgba::rgb255(255, 214, 140), 3, Paint::over);
        // The path is taller than the picture by a tenth of the height at both ends, so the jump
        // from top to bottom happens with the light's centre out of view.
        const double span = h_ * 1.2;
        for (const Light& l : lights_) {
            // With h_ = 1000 the span is 1200. A light with y0 = 0.25 and one loop has travelled
            // 900 at u = 0.5, which puts it at 1100 - 900 = 200.
            const double y = h_ * 1.1 - std::fmod(l.y0 * span + l.loops * span * u, span);
            const double x = l.x + 18 * std::sin(kTau * u + l.phase);
            // Moves the colour from pinkish violet at 0 (green 0.55, blue 0.95) to pale yellow at
            // 1 (green 0.95, blue 0.6).
            const float warm = static_cast<float>(l.hue);
            const Rgba colour{1.0f, 0.55f + 0.4f * warm, 0.6f + 0.35f * (1 - warm),
                              static_cast<float>(0.25 + 0.45 * l.z)};
            c.bokeh(x, y, 6 + 22 * l.z, colour, 2 + 4 * l.z, Paint::add);
        }
        // Dark at the top, where the page's title sits.
        for (int y = 0; y < h_ / 3; ++y) {
            // Falls from 0.45 in the top row to nearly 0 a third of the way down, so the darkening
            // ends without a visible edge.
            const float shade = 0.45f * (1.0f - static_cast<float>(y) / (h_ / 3.0f));
            for (int x = 0; x < w_; ++x)
                c.paint(x, y, {0, 0, 0, 1}, shade, Paint::over);
        }
    }

  private:
    struct Light {
        double x, y0, z, phase, hue;
        int loops;
    };
    int w_, h_;
    double loop_;
    std::vector<Light> lights_;
};

// A ball bouncing across a court, twice per loop, with a trail: the slow-motion page.
class SlowMotionScene final : public OnboardingScene {
  public:
    SlowMotionScene(int w, int h, double loop) : w_(w), h_(h), loop_(loop) {}

    void draw(Canvas& c, double t) const override {
        c.verticalGradient({{0.0f, Rgba::rgb255(6, 22, 40)},
                            {0.62f, Rgba::rgb255(10, 70, 96)},
                            {0.63f, Rgba::rgb255(18, 120, 120)},
                            {1.0f, Rgba::rgb255(8, 52, 60)}});
        const double floor = h_ * 0.78;
        // Court lines.
        for (int i = 0; i < 6; ++i) {
            // The offsets below the floor line are 14, 20, 38, 68, 110 and 164 pixels; the
            // widening gaps make the court look as if it comes towards the viewer.
            const double y = floor + 14 + i * i * 6.0;
            c.roundedRect(0, y, w_, y + 2, 1, {1, 1, 1, 0.18f}, 1, Paint::over);
        }
        // Goes from the oldest position, 0.084 s back, to the present one, so the solid ball
        // covers its trail. The alpha rises from 0.035 at k = 7 to 0.245 at k = 1, then jumps to
        // 1.
        for (int k = 7; k >= 0; --k) {
            const double tk = t - k * 0.012;
            const auto [x, y] = ballAt(tk, floor);
            const float a = k == 0 ? 1.0f : 0.28f * (1.0f - k / 8.0f);
            c.disc(x, y, radius(), {1.0f, 0.52f, 0.16f, a}, 1.5, Paint::over);
        }
        const auto [x, y] = ballAt(t, floor);
        c.glow(x, y, radius() * 1.4, {1.0f, 0.7f, 0.3f, 0.35f}, Paint::add);
        c.disc(x - radius() * 0.3, y - radius() * 0.3, radius() * 0.35, {1, 0.9f, 0.7f, 0.7f}, 3,
               Paint::add);
        // Its shadow on the floor.
        const double lift = (floor - radius() - y) / (h_ * 0.4);
        c.disc(x, floor + 6, radius() * (1.1 - 0.5 * lift), {0, 0, 0, 0.35f}, 8, Paint::over);
        for (int yy = 0; yy < h_ / 3; ++yy) {
            const float shade = 0.35f * (1.0f - static_cast<float>(yy) / (h_ / 3.0f));
            for (int xx = 0; xx < w_; ++xx)
                c.paint(xx, yy, {0, 0, 0, 1}, shade, Paint::over);
        }
    }

  private:
    double radius() const { return w_ * 0.075; }
    // Gives the ball's centre at time t. The time may lie slightly before 0, as it does for the
    // trail in the first frames.
    std::pair<double, double> ballAt(double t, double floor) const {
        const double u = t / loop_;
        // Across and back once per loop, two bounces each way.
        const double x = w_ * (0.5 - 0.36 * std::cos(kTau * u));
        // Adding 4 whole bounces leaves the phase unchanged but keeps the argument positive for
        // those early times; fmod of a negative number would be negative and put the ball below
        // the floor.
        const double phase = std::fmod(4 * u + 4, 1.0);
        // A parabola that is 0 at both ends of a bounce and 1 in the middle: phase 0.25 gives
        // 0.75, a height of 0.315 of the picture's.
        const double height = h_ * 0.42 * 4 * phase * (1 - phase);
        return {x, floor - radius() - height};
    }
    int w_, h_;
    double loop_;
};

// Rings and discs of colour turning about the centre: the effects page.
class EffectsScene final : public OnboardingScene {
  public:
    EffectsScene(int w, int h, double loop) : w_(w), h_(h), loop_(loop) {}

    void draw(Canvas& c, double t) const override {
        const double u = t / loop_;
        c.verticalGradient({{0.0f, Rgba::rgb255(12, 12, 20)}, {1.0f, Rgba::rgb255(36, 20, 64)}});
        const double cx = w_ * 0.5, cy = h_ * 0.56;
        const Rgba palette[] = {Rgba::rgb255(255, 64, 129), Rgba::rgb255(0, 229, 255),
                                Rgba::rgb255(255, 214, 10), Rgba::rgb255(124, 77, 255),
                                Rgba::rgb255(0, 230, 118),  Rgba::rgb255(255, 109, 0)};
        for (int ring = 0; ring < 4; ++ring) {
            // The radii are 0.12, 0.22, 0.32 and 0.42 of the width. The outermost discs add a
            // radius of 0.054 and so reach 0.474, just inside the half width.
            const double r = w_ * (0.12 + 0.1 * ring);
            const int count = 6 + 3 * ring;
            // One whole turn per loop, the rings turning in opposite directions.
            const double turn = (ring % 2 ? -1 : 1) * kTau * u;
            for (int i = 0; i < count; ++i) {
                const double a = kTau * i / count + turn;
                // Adding the ring's index shifts the colours, so neighbouring rings don't start
                // with the same one.
                const Rgba& colour = palette[(i + ring) % 6];
                c.disc(cx + r * std::cos(a), cy + r * std::sin(a), w_ * (0.03 + 0.008 * ring),
                       colour, 1.5, Paint::over);
            }
            c.ring(cx, cy, r, 2, {1, 1, 1, 0.12f}, 1, Paint::add);
        }
        // Two pulses per loop, a whole number, starting at full size.
        const double pulse = 0.5 + 0.5 * std::cos(kTau * u * 2);
        c.glow(cx, cy, w_ * (0.06 + 0.02 * pulse), {1, 1, 1, 0.6f}, Paint::add);
        for (int yy = 0; yy < h_ / 3; ++yy) {
            const float shade = 0.35f * (1.0f - static_cast<float>(yy) / (h_ / 3.0f));
            for (int xx = 0; xx < w_; ++xx)
                c.paint(xx, yy, {0, 0, 0, 1}, shade, Paint::over);
        }
    }

  private:
    int w_, h_;
    double loop_;
};

}  // namespace

std::unique_ptr<OnboardingScene> OnboardingScene::make(const std::string& name, int width,
                                                       int height, double loopSeconds) {
    if (name == "welcome")
        return std::make_unique<WelcomeScene>(width, height, loopSeconds);
    if (name == "slowmo")
        return std::make_unique<SlowMotionScene>(width, height, loopSeconds);
    if (name == "effects")
        return std::make_unique<EffectsScene>(width, height, loopSeconds);
    return nullptr;
}

// Strokes stay inside the loop, so it wraps at normal speed and without an effect on either side.
SceneEdit sceneEdit(const std::string& name) {
    if (name == "welcome")  // 0.8 s of it at half speed, lights painted after: 4.0 s
        return {3.2, {"--speed", "0.35:0.6=0.5", "--effect", "0.62:0.88=lights"}};
    // The outer strokes cover 0.48 s each and last 0.96 s at half speed; the middle 0.64 s
    // stretches to 2.13 s. With 1.6 s left untouched that makes 5.65 s, below the 6 s at which the
    // final encode cuts.
    if (name == "slowmo")  // a ramp down to 0.3× and back: 5.7 s
        return {3.2,
                {"--speed", "0.25:0.4=0.5", "--speed", "0.4:0.6=0.3", "--speed", "0.6:0.75=0.5"}};
    // three effects painted one after another at normal speed
    return {5.0,
            {"--effect", "0.06:0.3=colorPop", "--effect", "0.36:0.6=rainbow", "--effect",
             "0.66:0.92=glitch"}};
}

}  // namespace vantro::onboarding
