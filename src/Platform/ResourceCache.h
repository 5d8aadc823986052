#pragma once

#include <map>
#include <mutex>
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
    // The entry's file is in place with the listed size and SHA-256. The hash is computed once a
    // run and remembered with the file's size, time and inode; a file that does not match is
    // removed (it is then fetched again). Reads the whole file: never on the main thread.
    bool verify(const ResourcePackEntry& entry) const;
    // The entry's file was verified in this run and has not changed since (a stat, no reading).
    bool isVerified(const ResourcePackEntry& entry) const;
    // Records the entry's file, just checked on its way in, as verified.
    void remember(const ResourcePackEntry& entry) const;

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
    struct Stamp {
        long long size = -1, mtimeNs = 0, inode = 0;
        std::string sha256;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stampOf(const ResourcePackEntry& entry) const;

    std::string folder_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Stamp> verified_;  // file name → what was checked
};

}  // namespace vantro
