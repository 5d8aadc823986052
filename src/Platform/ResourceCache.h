#pragma once

#include <optional>
#include <string>

#include "Platform/ResourcePackManifest.h"

namespace vantro {

// The folder where downloaded resources live ($XDG_CACHE_HOME/vantro/music-pack), with the copy
// of the manifest that its files were checked against. A file is only ever placed here whole
// and verified, by renaming it from a temporary name in the same folder.
class ResourceCache {
  public:
    explicit ResourceCache(std::string folder);

    // $XDG_CACHE_HOME/vantro/music-pack, ~/.cache/vantro/music-pack without it.
    static std::string defaultFolder();

    const std::string& folder() const { return folder_; }
    std::string pathOf(const ResourcePackEntry& entry) const;
    // The entry's file is in place with the listed size.
    bool has(const ResourcePackEntry& entry) const;

    // The stored manifest, when there is a readable one.
    std::optional<ResourcePackManifest> storedManifest() const;
    // Records a freshly fetched manifest; files whose entries changed are removed first, so a
    // file is never taken for a resource it no longer is.
    bool storeManifest(const std::string& bytes, const ResourcePackManifest& fresh);

    // Removes temporary files left by a transfer that died with its process.
    void sweepStaleTemporaries() const;

    // The prefix of a temporary for FILE; the transfer adds a unique ending.
    static std::string temporaryPrefix(const std::string& file) { return "." + file + ".part-"; }

  private:
    std::string folder_;
};

}  // namespace vantro
