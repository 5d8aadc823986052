#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Imaging/Image.h"

namespace vantro {

// Renders lines of text with a font file (FreeType) into an image, bottom-left at the origin.
// Lines are stacked top to bottom with `lineGap` pixels between them, each fitted to its text.
// Nothing when the font cannot be loaded or the text is empty.
std::optional<Image> renderTextImage(const std::vector<std::string>& lines,
                                     const std::string& fontPath, double pixelSize, double lineGap,
                                     float r, float g, float b, float a);

}  // namespace vantro
