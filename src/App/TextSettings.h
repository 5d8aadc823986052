#pragma once

#include <string>

namespace vantro {

// Text settings kept beside the user defaults in Vantro.conf (addresses the user may configure).
// A file that cannot be read, or is malformed, gives the defaults and one console line.
class TextSettings {
  public:
    static std::string standardFilePath();
    // The trimmed value under KEY in the standard file; empty when absent.
    static std::string stringValue(const std::string& key);
    static std::string stringValue(const std::string& key, const std::string& filePath);
};

}  // namespace vantro
