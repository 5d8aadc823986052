/*
 * Maps a scene name to the function that builds it, passing size and loop length through
 * unchanged; the match is exact and case-sensitive, and other names give null.
 */
#include "FootageScene.h"

namespace vantro::artwork {

std::unique_ptr<FootageScene> FootageScene::make(const std::string& name, int width, int height,
                                                 double loopSeconds) {
    if (name == "snow")
        return makeSnowScene(width, height, loopSeconds);
    if (name == "lights")
        return makeLightsScene(width, height, loopSeconds);
    if (name == "space")
        return makeSpaceScene(width, height, loopSeconds);
    if (name == "flare")
        return makeFlareScene(width, height, loopSeconds);
    return nullptr;
}

}  // namespace vantro::artwork
