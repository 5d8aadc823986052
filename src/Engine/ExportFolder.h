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
    // Removes the exports (and unfinished exports) no running Vantro may still use: every one
    // when no other Vantro holds the folder, else those a day old. Then this process holds the
    // folder (a shared lock on it) until it ends. Runs once a process; returns how many went.
    static int removeAbandoned();
    // Removes FILE when it is one of our exports (a UUID name in the folder); true when it went.
    static bool removeExport(const std::string& file);
};

}  // namespace vantro
