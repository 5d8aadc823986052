#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vantro::music {

struct PackEntry {
    std::string file;
    int64_t size = 0;
    std::string sha256;
};

// The pack's manifest.json: tag → file, byte size and SHA-256, plus what made it.
struct PackManifest {
    std::string generator;
    std::map<std::string, PackEntry> resources;

    static std::optional<PackManifest> read(const std::string& path);
    bool write(const std::string& path) const;
};

// The SHA-256 of a file in lower-case hex, and its size; nullopt when it cannot be read.
std::optional<PackEntry> hashFile(const std::string& path);

}  // namespace vantro::music
