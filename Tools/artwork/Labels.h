#pragma once

#include <string>

namespace vantro::artwork {

// The camcorder's on-screen labels, "Camera Play" and "SOURCE IPHONE", in the VCR font at
// `fontPath`, white with a soft shadow on transparent. False when a file cannot be written.
bool writeLabels(const std::string& dir, const std::string& fontPath);

}  // namespace vantro::artwork
