#pragma once

#include <string>

namespace vantro {

// Gives a finished temporary file its final name without ever replacing a file there, and removes
// the temporary name. A hard link first (it fails on a taken name); on file systems without hard
// links (vfat, exFAT: a USB stick, an SD card) a rename that refuses a taken name; where even that
// is missing, an exclusive create of the final name and a copy, flushed to the disk. The
// temporary must be in the destination's folder. Any thread.
class PublishFile {
  public:
    enum class Outcome { published, taken, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        std::string error;  // why, when not published
        bool ok() const { return outcome == Outcome::published; }
    };
    static Result publish(const std::string& temporary, const std::string& destination);

    // The system calls it tries, replaceable in tests to stand for a file system without them.
    struct Calls {
        int (*link)(const char* from, const char* to);
        int (*renameNoReplace)(const char* from, const char* to);
    };
    static Calls& calls();
};

}  // namespace vantro
