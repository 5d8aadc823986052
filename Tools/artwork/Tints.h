#pragma once

#include <string>

namespace vantro::artwork {

// The tint, texture and frame images the colour and stylised effects blend with, written as
// NAME.png into `dir`. False when a file cannot be written.
bool writeTints(const std::string& dir);

}  // namespace vantro::artwork
