#pragma once

#include <memory>
#include <string>

#include "Imaging/PixelBuffer.h"

namespace vantro::artwork {

// The picker's tiles: each effect rendered over a colourful still, written as the effect's icon
// name + ".png" into `dir`, which must already hold the tints, labels and footage.
bool writeIcons(const std::string& dir);

// The still the tiles are made from: a synthwave sunset over hills, size × size.
std::shared_ptr<PixelBuffer> iconStill(int size);

}  // namespace vantro::artwork
