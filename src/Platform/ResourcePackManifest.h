#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantro {

// One resource of a pack: its file beside the manifest, byte size and SHA-256 (lower-case hex).
struct ResourcePackEntry {
    std::string file;
    int64_t size = 0;
    std::string sha256;

    friend bool operator==(const ResourcePackEntry&, const ResourcePackEntry&) = default;
};

// A pack's manifest.json: {"resources": {TAG: {"file", "size", "sha256"}}}. Everything in it
// comes from outside, so an entry is kept only when its file name stays inside the cache folder
// and its size and digest are well formed.
class ResourcePackManifest {
  public:
    static constexpr int64_t kMaxManifestBytes = 1 << 20;
    static constexpr int64_t kMaxResourceBytes = int64_t{1} << 30;
    // The manifest's own name, beside the files and in the cache: no entry may use it.
    static constexpr const char* kFileName = "manifest.json";

    // The manifest in BYTES, or nullopt with the reason in *error.
    static std::optional<ResourcePackManifest> parse(const std::string& bytes,
                                                     std::string* error = nullptr);
    // A plain file name: not empty, no path separators, no "..", no NUL, no leading dot.
    static bool isSafeFileName(const std::string& name);
    // Names the cache keeps for itself: the manifest and the temporaries of its saving.
    static bool isReservedFileName(const std::string& name);

    const ResourcePackEntry* entry(const std::string& tag) const;
    const std::map<std::string, ResourcePackEntry>& entries() const { return entries_; }
    // Tags whose entries were refused, with why.
    const std::vector<std::string>& refused() const { return refused_; }

  private:
    std::map<std::string, ResourcePackEntry> entries_;
    std::vector<std::string> refused_;
};

}  // namespace vantro
