#pragma once

#include <chrono>
#include <string>

namespace vantro {

// Where exports are written before they go into the library: a folder of our own in the system's
// temporary directory ("vantro-exports"), so clean-up only ever touches our files.
class ExportFolder {
  public:
    // Created when missing. VANTRO_EXPORT_DIR overrides the location (tests).
    static std::string path();
    // A new file name in the folder: a random UUID with the given extension (without the dot).
    static std::string newFileURL(const std::string& extension);
    static std::string randomUUIDString();
    // Removes our export files (names that start with a UUID) last written more than `age` ago.
    // Returns how many were removed.
    static int removeOlderThan(std::chrono::seconds age);
};

}  // namespace vantro
