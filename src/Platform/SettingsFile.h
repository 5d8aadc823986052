#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantro {

// The settings file's only way to and from the disk. It is read and written only as a regular
// file (a link is followed only when it ends at one); a folder, device, FIFO or socket is refused
// without being opened for writing, and a FIFO is never waited on. A write goes to a temporary
// file beside the target, is flushed to the disk and renamed over it, so a crash mid-write keeps
// the old settings.
class SettingsFile {
  public:
    static constexpr std::int64_t kMaxBytes = 1 << 20;

    struct Contents {
        std::string bytes;    // empty when the file is absent
        std::string refusal;  // why the file is not used ("is a FIFO"); empty when it is
    };
    static Contents read(const std::string& path);
    // Replaces the file's contents; false with WHY set when the target is refused or the write
    // fails (the old file is then untouched).
    static bool write(const std::string& path, const std::string& bytes, std::string* why);
    // Why the file at PATH may not be written; nothing when it may (absent counts as writable).
    static std::optional<std::string> refusalToWrite(const std::string& path);
};

}  // namespace vantro
