#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/ResourceCache.h"
#include "Platform/ResourcePackManifest.h"

class QNetworkAccessManager;
class QUrl;

namespace vantro {

// Transfers from a pack source (file:// read locally, http(s):// through Qt Network) into the
// cache. Runs on the download thread only; the callbacks run there too, `done` exactly once.
class ResourceTransfer {
  public:
    using Progress = std::function<void(int64_t bytesSoFar)>;
    using Done = std::function<void(std::optional<std::string> error)>;
    using BytesDone = std::function<void(std::optional<std::string> bytes, std::string error)>;
    struct Limits {
        int stallTimeoutMs = 20000;         // nothing received for this long: fail
        int64_t minimumBytesPerSecond = 0;  // fewer over a whole window: fail (0: no floor)
        int rateWindowMs = 30000;
    };

    // Reads a small document (the manifest), refusing more than maxBytes.
    static void fetchBytes(QNetworkAccessManager& network, const QUrl& url, int64_t maxBytes,
                           Limits limits, BytesDone done);

    // Streams the entry's file into the cache under a temporary name (never more than a few
    // chunks in memory, never more bytes than the manifest lists), checks its size and SHA-256
    // and only then renames it into place. On any failure nothing is left behind.
    static void download(QNetworkAccessManager& network, const QUrl& url,
                         const ResourceCache& cache, const ResourcePackEntry& entry, Limits limits,
                         Progress progress, Done done);
};

}  // namespace vantro
