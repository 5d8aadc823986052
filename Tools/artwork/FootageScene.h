#pragma once

#include <memory>
#include <string>

#include "Canvas.h"

namespace vantro::artwork {

// One of the overlay footages, drawn as a pure function of time: every motion repeats a whole
// number of times per loop, so the last frame leads seamlessly back into the first.
class FootageScene {
  public:
    virtual ~FootageScene() = default;
    // Draws the frame at t seconds (0 ≤ t < loopSeconds) onto a fresh canvas.
    virtual void draw(Canvas& canvas, double t) const = 0;

    // "snow", "lights", "space" or "flare"; null for another name.
    static std::unique_ptr<FootageScene> make(const std::string& name, int width, int height,
                                              double loopSeconds);
};

std::unique_ptr<FootageScene> makeSnowScene(int width, int height, double loopSeconds);
std::unique_ptr<FootageScene> makeLightsScene(int width, int height, double loopSeconds);
std::unique_ptr<FootageScene> makeSpaceScene(int width, int height, double loopSeconds);
std::unique_ptr<FootageScene> makeFlareScene(int width, int height, double loopSeconds);

}  // namespace vantro::artwork
