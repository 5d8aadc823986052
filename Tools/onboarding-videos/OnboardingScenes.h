#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace vantro::onboarding {

// The footage behind one onboarding page, drawn as a pure function of time: every motion
// repeats a whole number of times per loop, so the last frame leads back into the first.
class OnboardingScene {
  public:
    virtual ~OnboardingScene() = default;
    virtual void draw(artwork::Canvas& canvas, double t) const = 0;

    // "welcome", "slowmo" or "effects"; null for another name.
    static std::unique_ptr<OnboardingScene> make(const std::string& name, int width, int height,
                                                 double loopSeconds);
};

// What vantro-render paints onto a page's footage: speed and effect strokes, as its arguments.
struct SceneEdit {
    double sourceSeconds = 3;
    std::vector<std::string> renderArguments;
};

// The edit of each page: a clip that slows down, effects being painted, and both for the first.
SceneEdit sceneEdit(const std::string& name);

}  // namespace vantro::onboarding
