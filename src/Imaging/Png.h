#pragma once

#include <memory>
#include <string>

#include "Imaging/PixelBuffer.h"

namespace vantro {

// PNG files as 8-bit RGBA, top row first. Nothing (null) on any failure.
std::shared_ptr<PixelBuffer> readPNG(const std::string& path);
bool writePNG(const std::string& path, const PixelBuffer& pixels);

}  // namespace vantro
